// What a host asks of a reader, from an options text or from the flags word of the older interface. Plain data.
#pragma once

#include <string_view>

namespace kx {

// The log shows these.
constexpr int kReaderSync = 0x01;       // delivery may wait for a new reader
constexpr int kReaderFlush = 0x20;      // take the newest frame and drop the rest
constexpr int kReaderGetEvents = 0x40;  // do not skip event frames
constexpr int kReaderRemove = -1;       // the whole word

struct ReaderOptions {
    int flags = 0;
    int buffers = 0;  // the limit of a new reader, when above 0

    static ReaderOptions FromText(std::wstring_view _text);
    // The flags are in the low byte and the buffer count in the second.
    static ReaderOptions FromWord(int _word) noexcept;

    bool Has(int _flag) const noexcept { return (flags & _flag) != 0; }
};

}  // namespace kx
