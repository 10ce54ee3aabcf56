#include "base/str_hash.h"

#include <array>

namespace kx {
namespace {

using Words = std::array<uint64_t, 3>;

// Bob Jenkins' 64-bit mix.
void Mix(Words& _words) noexcept {
    auto [a, b, c] = _words;
    const auto round = [](uint64_t& _a, uint64_t& _b, uint64_t& _c, int _first, int _second, int _third) {
        _a = (_a - _b - _c) ^ (_c >> _first);
        _b = (_b - _c - _a) ^ (_a << _second);
        _c = (_c - _a - _b) ^ (_b >> _third);
    };
    round(a, b, c, 43, 9, 8);
    round(a, b, c, 38, 23, 5);
    round(a, b, c, 35, 49, 11);
    round(a, b, c, 12, 18, 22);
    _words = {a, b, c};
}

}  // namespace

uint64_t StrHash64(std::wstring_view _text, bool _ignoreCase) noexcept {
    constexpr size_t kWordBytes = sizeof(uint64_t);
    const uint64_t caseBit = _ignoreCase ? 0x20 : 0;
    Words words = {0xA518C95D1B2E3917, 0x9E3779B9A6C517EB, 0x6A81C43A71D2E082};
    for (size_t index = 0;;) {
        uint64_t word = 0;
        size_t count = 0;
        for (; count < kWordBytes && count < _text.size() && _text[count] != L'\0'; ++count) {
            word |= ((_text[count] & 0xFFU) | caseBit) << (8 * count);
        }
        words[index] += word;
        if (count < kWordBytes) break;
        _text.remove_prefix(kWordBytes);
        if (++index == words.size()) {
            Mix(words);
            index = 0;
        }
    }
    Mix(words);
    return words[2];
}

}  // namespace kx
