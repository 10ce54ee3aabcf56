// What is behind a Picture: a recipe that gives any run of its pixels. A widget only stacks one recipe on another,
// so the signal flow costs nothing under the rig's lock, and the work is done by the thread that transfers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "ntv2sim/picture.h"

namespace ntv2sim {

constexpr size_t kMaxRowBytes = size_t{8192} * 4;
using Row = std::array<uint8_t, kMaxRowBytes>;

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kWhiteLuma = 235;
constexpr uint8_t kNoChroma = 128;
constexpr uint8_t kOpaque = 255;

struct Shape {
    int width = 0;
    int height = 0;
    bool rgb = false;

    size_t Bytes(int _pixels) const { return static_cast<size_t>(_pixels) * (rgb ? 4 : 2); }
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(NTV2VideoFormat _format, bool _rgb);

class Pixels {
public:
    explicit Pixels(Shape _shape) : m_shape(_shape) {}
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    virtual ~Pixels() = default;

    const Shape& GetShape() const { return m_shape; }
    // Writes _count pixels of row _y as Cb Y Cr Y or as B G R A. _x and _count are even.
    virtual void Read(int _y, int _x, int _count, uint8_t* _out) const = 0;
    // The whole picture, if it lies in memory in just this layout.
    virtual const uint8_t* Memory(NTV2FrameBufferFormat /*_layout*/) const { return nullptr; }

private:
    Shape m_shape;
};

// A picture whose rows come from _read, which has the parameters of Pixels::Read.
template <typename Reader>
Picture MakePicture(Shape _shape, Reader _read) {
    class Computed : public Pixels {
    public:
        Computed(Shape _ownShape, Reader _reader) : Pixels(_ownShape), m_read(std::move(_reader)) {}
        void Read(int _y, int _x, int _count, uint8_t* _out) const override { m_read(_y, _x, _count, _out); }

    private:
        Reader m_read;
    };
    return Picture(std::make_shared<Computed>(_shape, std::move(_read)));
}

// The picture that lies in _bytes, which nobody may change any more. A layout other than 8-bit YCbCr, YUY2,
// 10-bit YCbCr and ARGB keeps its bytes on the way to a frame store of the same layout, and is black otherwise.
Picture StoredPicture(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, std::shared_ptr<const uint8_t> _bytes);
// Fills _out, which is one whole frame buffer in a layout of the picture's colour space.
void Render(const Picture& _picture, NTV2FrameBufferFormat _layout, std::span<uint8_t> _out);

}  // namespace ntv2sim
