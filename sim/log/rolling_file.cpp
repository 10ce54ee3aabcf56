/*
 * Keeps one numbered file open and appends lines to it under a lock. The constructor resumes at
 * the highest number in the folder, Append moves to the next number once the current file is full,
 * and Open switches files and deletes the one that falls out of the kept range.
 */
#include "rolling_file.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "com/error.h"

namespace kx::qnlog {

RollingFile::RollingFile(Options _options) : m_options(std::move(_options)) {
    std::filesystem::create_directories(m_options.folder);
    Open(NewestNumber());
}

void RollingFile::Append(std::wstring_view _line) {
    const std::string bytes = Narrow(_line) + "\r\n";
    const std::scoped_lock lock(m_lock);
    // The size is checked before the write, so a line is never split and a file may pass the limit
    // by its last line.
    if (m_options.rollBytes > 0 && m_size >= m_options.rollBytes) Open(m_number + 1);
    DWORD written = 0;
    if (!WriteFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        Throw(LastErrorResult());
    }
    m_size += written;
}

std::filesystem::path RollingFile::PathOf(int64_t _number) const {
    return m_options.folder / Format(L"%s.%06I64d.txt", m_options.fileName, _number);
}

int64_t RollingFile::NewestNumber() const {
    const std::wstring prefix = m_options.fileName + L'.';
    // Starting from 1 makes an empty folder begin with number 1.
    int64_t newest = 1;
    for (const auto& entry : std::filesystem::directory_iterator(m_options.folder)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.starts_with(prefix)) {
            // "000012.txt" reads as 12; a name without digits here reads as 0 and changes nothing.
            newest = std::max<int64_t>(newest, std::wcstol(&name[prefix.size()], nullptr, 10));
        }
    }
    return newest;
}

void RollingFile::Open(int64_t _number) {
    // Append access puts each write at the file's end, and OPEN_ALWAYS takes up an existing file
    // or makes a new one.
    CSmartHandle file(CreateFileW(PathOf(_number).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size)) Throw(LastErrorResult());
    // The members change only after the calls that can fail, so a throw leaves the previous file
    // in use.
    m_file = std::move(file);
    m_number = _number;
    m_size = size.QuadPart;
    if (m_options.maxFiles > 0 && _number > m_options.maxFiles) {
        // With 10 files kept, opening number 12 deletes number 2 and leaves 3 to 12.
        DeleteFileW(PathOf(_number - m_options.maxFiles).c_str());
    }
}

}  // namespace kx::qnlog
