// What a client's options text asks for, such as: /P7.Dir="C:\My Logs" /P7.Roll=100mb. A plain value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx::qnlog {

struct Options {
    static Options Parse(std::wstring_view _text);

    std::filesystem::path folder;  // "P7logs" beside the executable, unless given.
    std::wstring fileName;
    std::wstring layout;
    int64_t verbosity = 0;  // Lines below this level are not written.
    int64_t rollBytes = 0;  // 0: one file, however long.
    int64_t maxFiles = 0;   // 0: all are kept.
};

}  // namespace kx::qnlog
