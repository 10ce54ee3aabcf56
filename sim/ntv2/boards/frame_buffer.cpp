// Between pictures and the layouts of a frame buffer.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "boards/pixels.h"
#include "boards/timing.h"
#include "ntv2formatdescriptor.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

// A 32-bit word of 10-bit YCbCr holds three components, in the same order as 8-bit YCbCr.
constexpr size_t kComponentsPerWord = 3;
// 48 pixels have 96 components, which fill 32 words or 128 bytes. Rows are padded to whole blocks.
constexpr size_t kTenBitBlockPixels = 48;
constexpr size_t kTenBitBlockBytes = 128;

// The 8 bits go to the top of a 10-bit field, so the shifts are 2, 12 and 22. The two lowest bits
// of a field are zero when packed and dropped when unpacked.
constexpr size_t ComponentShift(size_t _component) {
    return _component % kComponentsPerWord * 10 + 2;
}

// In the 10-bit layout 1920 pixels fill 40 blocks, or 5120 bytes, and 1280 pixels are rounded up
// to 27 blocks, or 3456 bytes. The other layouts have no padding.
size_t RowBytes(const Shape& _shape, NTV2FrameBufferFormat _layout) {
    if (_layout == NTV2_FBF_10BIT_YCBCR) {
        return (_shape.width + kTenBitBlockPixels - 1) / kTenBitBlockPixels * kTenBitBlockBytes;
    }
    return _shape.Bytes(_shape.width);
}

// _first counts components, not bytes, and may fall in the middle of a word: component 4 is in the
// second word, at shift 12.
void UnpackTenBit(const uint8_t* _row, size_t _first, std::span<uint8_t> _out) {
    for (size_t i = 0; i < _out.size(); ++i) {
        uint32_t word = 0;
        std::memcpy(&word, _row + (_first + i) / kComponentsPerWord * sizeof word, sizeof word);
        _out[i] = static_cast<uint8_t>(word >> ComponentShift(_first + i));
    }
}

void PackTenBit(std::span<const uint8_t> _components, std::span<uint8_t> _row) {
    // Runs over the whole row, not just the components. Once these are used up the inner loop does
    // nothing, and the padding is written as zeros.
    for (size_t at = 0, i = 0; at < _row.size(); at += sizeof(uint32_t)) {
        uint32_t word = 0;
        for (const size_t end = std::min(i + kComponentsPerWord, _components.size()); i < end; ++i) {
            word |= uint32_t{_components[i]} << ComponentShift(i);
        }
        std::memcpy(&_row[at], &word, sizeof word);
    }
}

// Swapping twice restores the bytes, so one function serves both reading and writing. The length
// must be even.
void SwapLumaAndChroma(std::span<uint8_t> _bytes) {
    for (size_t i = 0; i < _bytes.size(); i += 2) {
        std::swap(_bytes[i], _bytes[i + 1]);
    }
}

// A layout outside this list can still be stored and copied as it is, but its pixels read as
// black.
bool IsUnderstood(NTV2FrameBufferFormat _layout) {
    return _layout == NTV2_FBF_8BIT_YCBCR || _layout == NTV2_FBF_8BIT_YCBCR_YUY2 || _layout == NTV2_FBF_10BIT_YCBCR ||
           _layout == NTV2_FBF_ARGB;
}

// A picture that stays in the layout of its frame buffer and is unpacked when read. It shares
// ownership of the bytes instead of copying them.
class Stored : public Pixels {
public:
    Stored(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, std::shared_ptr<const uint8_t> _bytes)
        : Pixels(ShapeOf(_format, IsRGBFormat(_layout))),
          m_format(_format),
          m_layout(_layout),
          m_bytes(std::move(_bytes)) {}

    void Read(int _y, int _x, int _count, uint8_t* _out) const override {
        const Shape& shape = GetShape();
        if (!IsUnderstood(m_layout)) {
            Picture::Black(m_format, shape.rgb)->Read(_y, _x, _count, _out);
            return;
        }
        const uint8_t* row = m_bytes.get() + _y * RowBytes(shape, m_layout);
        const std::span out(_out, shape.Bytes(_count));
        if (m_layout == NTV2_FBF_10BIT_YCBCR) {
            // The 8-bit shape has one byte for each component, so its byte offset is also the
            // component number that UnpackTenBit wants.
            UnpackTenBit(row, shape.Bytes(_x), out);
            return;
        }
        std::memcpy(_out, row + shape.Bytes(_x), out.size());
        if (m_layout == NTV2_FBF_8BIT_YCBCR_YUY2) SwapLumaAndChroma(out);
    }

    // Gives the raw bytes only for the very layout they are in. Render takes this way first, which
    // keeps all 10 bits and also carries layouts that Read does not understand.
    const uint8_t* Memory(NTV2FrameBufferFormat _layout) const override {
        return _layout == m_layout ? m_bytes.get() : nullptr;
    }

private:
    NTV2VideoFormat m_format;
    NTV2FrameBufferFormat m_layout;
    std::shared_ptr<const uint8_t> m_bytes;
};

// Colours are not converted, so the picture must already be in the colour space of the layout.
// Picture::Bytes checks this before it renders.
void RenderRow(const Picture& _picture, int _y, NTV2FrameBufferFormat _layout, std::span<uint8_t> _row) {
    if (_layout == NTV2_FBF_10BIT_YCBCR) {
        Row components;
        _picture->Read(_y, 0, _picture.Width(), components.data());
        PackTenBit({components.data(), _picture->GetShape().Bytes(_picture.Width())}, _row);
        return;
    }
    _picture->Read(_y, 0, _picture.Width(), _row.data());
    if (_layout == NTV2_FBF_8BIT_YCBCR_YUY2) SwapLumaAndChroma(_row);
}

}  // namespace

Picture StoredPicture(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, std::shared_ptr<const uint8_t> _bytes) {
    return Picture(std::make_shared<Stored>(_format, _layout, std::move(_bytes)));
}

void Render(const Picture& _picture, NTV2FrameBufferFormat _layout, std::span<uint8_t> _out) {
    if (const uint8_t* memory = _picture->Memory(_layout)) {
        // Copies as much as _out holds, so _out must not be larger than the stored frame.
        std::memcpy(_out.data(), memory, _out.size());
    } else if (IsUnderstood(_layout)) {
        const size_t rowBytes = RowBytes(_picture->GetShape(), _layout);
        for (int y = 0; y < _picture.Height(); ++y) {
            RenderRow(_picture, y, _layout, _out.subspan(y * rowBytes, rowBytes));
        }
    } else {
        std::ranges::fill(_out, uint8_t{0});
    }
}

Picture Picture::FromBytes(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, std::span<const uint8_t> _bytes) {
    // The empty case is tested by itself, so that no bytes at all can't pass where the expected
    // size is 0.
    if (_bytes.empty() || _bytes.size() != GetVideoActiveSize(RasterOf(_format).canonical, _layout)) {
        throw std::invalid_argument("the bytes are not one frame of this format");
    }
    const auto copy = std::make_shared<const std::vector<uint8_t>>(_bytes.begin(), _bytes.end());
    // The pointer leads to the bytes but shares ownership of the vector, which thus lives as long
    // as the picture.
    return StoredPicture(_format, _layout, {copy, copy->data()});
}

std::vector<uint8_t> Picture::Bytes() const {
    return Bytes(IsRgb() ? NTV2_FBF_ARGB : NTV2_FBF_8BIT_YCBCR);
}

std::vector<uint8_t> Picture::Bytes(NTV2FrameBufferFormat _layout) const {
    if (!IsUnderstood(_layout) || IsRGBFormat(_layout) != IsRgb()) {
        throw std::invalid_argument("the picture cannot be given in this layout");
    }
    // Rows times height is exactly what Render fills, padding included.
    std::vector<uint8_t> bytes(RowBytes(m_pixels->GetShape(), _layout) * Height());
    Render(*this, _layout, bytes);
    return bytes;
}

}  // namespace ntv2sim
