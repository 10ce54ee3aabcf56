// A log's UTF-8 text files, NAME.000001.txt and onward. A line is in the file when Append returns. Any thread.
#pragma once

#include "options.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "base/handle.h"

namespace kx::qnlog {

class RollingFile {
public:
    // Makes the folder and goes on with the newest file of that name. Throws when it cannot.
    explicit RollingFile(Options _options);

    void Append(std::wstring_view _line);

private:
    std::filesystem::path PathOf(int64_t _number) const;
    int64_t NewestNumber() const;
    void Open(int64_t _number);

    const Options m_options;
    std::mutex m_lock;
    CSmartHandle m_file;
    int64_t m_number = 0;
    int64_t m_size = 0;
};

}  // namespace kx::qnlog
