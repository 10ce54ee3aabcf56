// Pictures that are made up, and pictures cut into four and put together again.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "boards/pixels.h"
#include "boards/timing.h"

namespace ntv2sim {
namespace {

// A pattern begins with its number, as eight hexadecimal digits on top of this value.
constexpr uint8_t kDigitBase = 0x40;
constexpr size_t kDigits = 8;

// Four bytes of noise, each from 64 to 191, which is legal for every component.
uint32_t Noise(uint32_t _number, uint32_t _y, uint32_t _word) {
    // Depends only on its arguments, so a region reads the same however often and in whatever
    // pieces it is read. The multiplications wrap at 32 bits.
    uint32_t value = (_number * 0x9E3779B1U) ^ (_y * 0x85EBCA77U) ^ (_word * 0xC2B2AE3DU);
    value = (value ^ (value >> 15U)) * 0x2C1B3C6DU;
    // Masking leaves at most 127 in each byte, and adding 64 gives at most 191, so no carry spills
    // into the next byte.
    return ((value ^ (value >> 13U)) & 0x7F7F7F7FU) + 0x40404040U;
}

// A quarter of a picture that is read through from the whole on demand. It keeps the whole and how
// it was cut, which lets Join recognise its parts.
class PartOf : public Pixels {
public:
    // The base is initialised before m_whole, so the size is taken from _whole before it is moved
    // away.
    PartOf(Picture _whole, Division _division, int _index)
        : Pixels({_whole.Width() / 2, _whole.Height() / 2, _whole.IsRgb()}),
          m_whole(std::move(_whole)),
          m_division(_division),
          m_index(_index) {}

    void Read(int _y, int _x, int _count, uint8_t* _out) const override {
        const Shape& shape = GetShape();
        if (m_division == Division::Squares) {
            m_whole->Read(_y + m_index / 2 * shape.height, _x + m_index % 2 * shape.width, _count, _out);
            return;
        }
        Row row;
        m_whole->Read(2 * _y + m_index / 2, 2 * _x, 2 * _count, row.data());
        const size_t pair = shape.Bytes(2);
        for (size_t at = 0; at < shape.Bytes(_count); at += pair) {
            std::memcpy(_out + at, &row[2 * at + m_index % 2 * pair], pair);
        }
    }

    // The picture that _part was cut from in just this way, or null.
    static const Picture* WholeOf(const Picture& _part, Division _division, int _index) {
        const auto* part = dynamic_cast<const PartOf*>(&*_part);
        return part != nullptr && part->m_division == _division && part->m_index == _index ? &part->m_whole : nullptr;
    }

private:
    Picture m_whole;
    Division m_division;
    int m_index;
};

// Compares the pixel objects by address, not by content: the parts must be cut from the same
// object and stand in their own order. The pointer returned lies inside _parts[0], so it is valid
// only as long as that is.
const Picture* CommonWhole(Division _division, const std::array<Picture, 4>& _parts) {
    const Picture* whole = PartOf::WholeOf(_parts[0], _division, 0);
    for (int i = 1; whole != nullptr && i < 4; ++i) {
        const Picture* other = PartOf::WholeOf(_parts[i], _division, i);
        if (other == nullptr || &**other != &**whole) return nullptr;
    }
    return whole;
}

void ReadSquares(const std::array<Picture, 4>& _parts, int _y, int _x, int _count, uint8_t* _out) {
    const Shape& part = _parts[0]->GetShape();
    for (int x = _x; x < _x + _count;) {
        // Stops each run at the seam between left and right. With parts 1920 wide, 40 pixels from
        // 1900 become 20 from the left part and 20 from column 0 of the right one.
        const int run = std::min(_x + _count - x, part.width - x % part.width);
        _parts[_y / part.height * 2 + x / part.width]->Read(_y % part.height, x % part.width, run,
                                                            _out + part.Bytes(x - _x));
        x += run;
    }
}

void ReadInterleaved(const std::array<Picture, 4>& _parts, int _y, int _x, int _count, uint8_t* _out) {
    const Shape& part = _parts[0]->GetShape();
    const size_t pairBytes = part.Bytes(2);
    for (int side = 0; side < 2; ++side) {
        Row row;
        _parts[_y % 2 * 2 + side]->Read(_y / 2, 0, part.width, row.data());
        // Starts at the first pair that belongs to this side: even pairs come from side 0, odd
        // ones from side 1. For _x 2 and _count 4 the pairs are 1 and 2; side 0 fills pair 2 and
        // side 1 pair 1, each from pair index pair / 2 of its part's line.
        for (int pair = _x / 2 + (_x / 2 + side) % 2; pair < (_x + _count) / 2; pair += 2) {
            std::memcpy(_out + (pair - _x / 2) * pairBytes, &row[pair / 2 * pairBytes], pairBytes);
        }
    }
}

}  // namespace

Shape ShapeOf(NTV2VideoFormat _format, bool _rgb) {
    const Raster& raster = RasterOf(_format);
    return {raster.width, raster.height, _rgb};
}

Picture Picture::Filled(NTV2VideoFormat _format, bool _rgb, std::array<uint8_t, 4> _colour) {
    const Shape shape = ShapeOf(_format, _rgb);
    return MakePicture(shape, [=](int, int, int _count, uint8_t* _out) {
        // The colour is one RGB pixel or two YCbCr pixels, so a YCbCr read must cover an even
        // number of pixels, or the last copy would write past its end.
        for (size_t at = 0; at < shape.Bytes(_count); at += _colour.size()) {
            std::memcpy(_out + at, _colour.data(), _colour.size());
        }
    });
}

Picture Picture::Black(NTV2VideoFormat _format, bool _rgb) {
    return _rgb ? Filled(_format, true, {0, 0, 0, kOpaque})
                : Filled(_format, false, {kNoChroma, kBlackLuma, kNoChroma, kBlackLuma});
}

Picture Picture::Pattern(NTV2VideoFormat _format, bool _rgb, uint32_t _number) {
    const Shape shape = ShapeOf(_format, _rgb);
    return MakePicture(shape, [=](int _y, int _x, int _count, uint8_t* _out) {
        const size_t first = shape.Bytes(_x);
        const size_t end = shape.Bytes(_x + _count);
        // The noise is keyed by the byte offset in the line, so reads must begin on a multiple of
        // four bytes to agree with one another.
        for (size_t at = first; at < end; at += sizeof(uint32_t)) {
            const uint32_t noise = Noise(_number, _y, static_cast<uint32_t>(at));
            std::memcpy(_out + (at - first), &noise, sizeof noise);
        }
        // Overwrites the noise at the start of the top line, lowest digit first: 0x2A gives 0x4A,
        // 0x42 and then six times 0x40. A read that starts beyond the digits skips this.
        for (size_t at = first; _y == 0 && at < std::min(end, kDigits); ++at) {
            _out[at - first] = static_cast<uint8_t>(kDigitBase + ((_number >> (4 * at)) & 0xFU));
        }
    });
}

std::optional<uint32_t> Picture::PatternNumber(std::span<const uint8_t> _bytes) {
    uint32_t number = 0;
    for (size_t at = 0; at < kDigits; ++at) {
        // Too few bytes, or one outside 0x40 to 0x4F, means that there is no number to read.
        if (at == _bytes.size() || (_bytes[at] & 0xF0U) != kDigitBase) return std::nullopt;
        number |= (_bytes[at] & 0xFU) << (4 * at);
    }
    return number;
}

Picture Picture::Join(Division _division, const std::array<Picture, 4>& _parts) {
    const Shape& part = _parts[0]->GetShape();
    if (!std::ranges::all_of(_parts, [&](const Picture& _other) { return _other->GetShape() == part; })) {
        throw std::invalid_argument("the four parts differ in size or colour space");
    }
    // Parts of one picture give back that picture itself, so cutting and joining adds no further
    // layers to read through.
    if (const Picture* whole = CommonWhole(_division, _parts)) return *whole;
    const auto read = _division == Division::Squares ? ReadSquares : ReadInterleaved;
    // The lambda captures the array by value, so the joined picture keeps its parts alive after
    // the caller's are gone.
    return MakePicture({2 * part.width, 2 * part.height, part.rgb},
                       [=](int _y, int _x, int _count, uint8_t* _out) { read(_parts, _y, _x, _count, _out); });
}

Picture Picture::Part(Division _division, int _index) const {
    return Picture(std::make_shared<PartOf>(*this, _division, _index));
}

int Picture::Width() const {
    return m_pixels->GetShape().width;
}

int Picture::Height() const {
    return m_pixels->GetShape().height;
}

bool Picture::IsRgb() const {
    return m_pixels->GetShape().rgb;
}

}  // namespace ntv2sim
