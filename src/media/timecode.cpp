#include "media/timecode.h"

#include "base/numbers.h"

namespace kx {
namespace {

constexpr int kPairedAbove = 45;
constexpr int kDefaultBase = 30;
constexpr uint32_t kRateFlags = 0xFF0;
constexpr uint32_t kFieldFlags = kTimecodeField | kTimecodeSecondField;
constexpr std::pair<uint32_t, int> kBaseFlags[] = {{kTimecodeBase30, 30}, {kTimecodeBase25, 25}, {kTimecodeBase24, 24}};

// How many frame labels a second has, and whether each stands for two frames.
struct Counting {
    int base;
    bool paired;
};

Counting CountingAt(int _wholeRate) noexcept {
    return _wholeRate > kPairedAbove ? Counting{_wholeRate / 2, true} : Counting{_wholeRate, false};
}

Counting CountingOf(uint32_t _flags) noexcept {
    if (!(_flags & kRateFlags)) return {kDefaultBase, false};
    const bool paired = (_flags & kTimecodeField) != 0;
    for (const auto& [flag, base] : kBaseFlags) {
        if (_flags & flag) return {base, paired};
    }
    return {0, paired};
}

}  // namespace

int Timecode2Frames(const MTimecode& _timecode, double _rate) noexcept {
    if (_timecode.flags & kTimecodeInvalid) return -1;
    const int wholeRate = RoundToInt(_rate);
    const auto [base, paired] = wholeRate >= 1 ? CountingAt(wholeRate) : CountingOf(_timecode.flags);

    // In doubles, which no field value can overflow.
    const int64_t minutes = int64_t{_timecode.hours} * 60 + _timecode.minutes;
    const int label = paired && _timecode.frames >= base ? _timecode.frames / 2 : _timecode.frames;
    double count = static_cast<double>(minutes * 60 + _timecode.seconds) * base + label;

    // SMPTE ST 12-1: two labels are left out of each minute but every tenth.
    const int64_t leftOut = 2 * (minutes - minutes / 10);
    if ((_timecode.flags & kTimecodeDropFrame) && base % 30 == 0) count -= static_cast<double>(leftOut);

    const uint32_t fields = _timecode.flags & kFieldFlags;
    if (fields != 0 || _rate > kPairedAbove) count = 2 * count + (fields == kFieldFlags ? 1 : 0);
    return RoundToInt(count);
}

MTimecode Frames2Timecode(int _frame, double _rate) noexcept {
    if (_frame < 0) return {.flags = kTimecodeInvalid};
    MTimecode timecode{.frameCount = _frame};
    const Counting counting = CountingAt(RoundToInt(_rate));
    if (counting.paired) {
        timecode.flags = _frame % 2 != 0 ? kFieldFlags : kTimecodeField;
        _frame /= 2;
    }
    for (const auto& [flag, base] : kBaseFlags) {
        if (base == CountingAt(counting.base).base) timecode.flags |= flag;
    }

    const int base = counting.base > 0 ? counting.base : kDefaultBase;
    const int seconds = _frame / base;
    timecode.hours = seconds / 3600;
    timecode.minutes = seconds / 60 % 60;
    timecode.seconds = seconds % 60;
    timecode.frames = _frame % base;
    return timecode;
}

}  // namespace kx
