// An unchangeable picture, in 4:2:2 YCbCr or in RGB with alpha. Copies share it, and what is derived from one is
// worked out only when its bytes are asked for. Any thread may use it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ajatypes.h"
#include "ntv2enums.h"

namespace ntv2sim {

class Pixels;

// The two ways to cut a picture into four of half its width and height.
enum class Division {
    Squares,     // top left, top right, bottom left, bottom right
    Interleave,  // pairs of samples in turn, as in SMPTE ST 425-5
};

class AJAExport Picture {
public:
    Picture() = default;
    explicit Picture(std::shared_ptr<const Pixels> _pixels) : m_pixels(std::move(_pixels)) {}

    // A copy of a frame buffer. Throws std::invalid_argument unless it has the format's size.
    static Picture FromBytes(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, std::span<const uint8_t> _bytes);
    // One colour: Cb, Y, Cr, Y, or with _rgb blue, green, red, alpha.
    static Picture Filled(NTV2VideoFormat _format, bool _rgb, std::array<uint8_t, 4> _colour);
    static Picture Black(NTV2VideoFormat _format, bool _rgb = false);
    // Noise that differs for every _number, which PatternNumber reads back from the first bytes.
    static Picture Pattern(NTV2VideoFormat _format, bool _rgb, uint32_t _number);
    static std::optional<uint32_t> PatternNumber(std::span<const uint8_t> _bytes);
    static Picture Join(Division _division, const std::array<Picture, 4>& _parts);

    Picture Part(Division _division, int _index) const;
    int Width() const;
    int Height() const;
    bool IsRgb() const;

    // The picture as NTV2_FBF_8BIT_YCBCR or NTV2_FBF_ARGB, whichever it is.
    std::vector<uint8_t> Bytes() const;
    // In another layout of the same colour space. Ten bits survive only in a picture that no widget has changed.
    std::vector<uint8_t> Bytes(NTV2FrameBufferFormat _layout) const;

    explicit operator bool() const { return m_pixels != nullptr; }
    const Pixels* operator->() const { return m_pixels.get(); }
    const Pixels& operator*() const { return *m_pixels; }

private:
    std::shared_ptr<const Pixels> m_pixels;
};

}  // namespace ntv2sim
