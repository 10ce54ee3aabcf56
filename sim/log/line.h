// One log line and its layout. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::qnlog {

struct Line {
    std::wstring_view module;
    uint32_t level;
    const char* file;
    uint16_t number;
    const char* function;
    std::wstring message;
};

// Fills in %tm (local time), %mn (module), %ti (calling thread), %lv (level), %fs (file without its folder),
// %fl (line number), %fn (function) and %ms (message). Any other text is copied.
std::wstring LayOut(std::wstring_view _layout, const Line& _line);

}  // namespace kx::qnlog
