#include "framework/reader_options.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "com/windows.h"

namespace kx {
namespace {

struct FlagWord {
    std::wstring_view word;
    int flag;
};

constexpr FlagWord kFlagWords[] = {
    {L"flush_reader", kReaderFlush},
    {L"sync_reader", kReaderSync},
    {L"get_events", kReaderGetEvents},
};

// The number in "buffers=8" or "buffers = '8'"; 0 without one.
int BufferCount(std::wstring_view _text) {
    constexpr std::wstring_view kName = L"buffers";
    for (size_t at = _text.find(kName); at != std::wstring_view::npos; at = _text.find(kName, at + 1)) {
        std::wstring_view rest = Trim(_text.substr(at + kName.size()));
        if (!rest.starts_with(L'=')) continue;
        rest = Trim(rest.substr(1));
        if (rest.starts_with(L'\'') || rest.starts_with(L'"')) rest.remove_prefix(1);
        return static_cast<int>(std::clamp<int64_t>(ParseInt64(rest).value, 0, INT_MAX));
    }
    return 0;
}

}  // namespace

ReaderOptions ReaderOptions::FromText(std::wstring_view _text) {
    const std::wstring text = ToLower(_text);
    if (text == L"remove_reader") return {.flags = kReaderRemove};

    ReaderOptions options{.buffers = BufferCount(text)};
    for (const auto& [word, flag] : kFlagWords) {
        if (text.find(word) != std::wstring::npos) options.flags |= flag;
    }
    return options;
}

ReaderOptions ReaderOptions::FromWord(int _word) noexcept {
    if (_word == kReaderRemove) return {.flags = kReaderRemove};
    return {.flags = LOBYTE(_word), .buffers = HIBYTE(_word)};
}

}  // namespace kx
