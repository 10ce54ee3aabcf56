#include "log/assertion.h"

#include <array>
#include <cwchar>
#include <span>

#include "base/library.h"
#include "log/logger.h"

namespace kx {
namespace {

// A fixed buffer, since an assertion may be about memory having run out.
using ErrorText = std::array<wchar_t, 1024>;

// DirectShow's own codes are all of this facility. Loading it for any other would only delay the thread.
bool WriteDirectShowText(DWORD _error, std::span<wchar_t> _buffer) noexcept {
    if (HRESULT_FACILITY(_error) != FACILITY_ITF) return false;
    const Library quartz(LoadLibraryExW(L"quartz.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    DWORD(WINAPI * getText)(HRESULT, wchar_t*, DWORD) = nullptr;
    return FindExport(quartz.get(), "AMGetErrorTextW", getText) &&
           getText(static_cast<HRESULT>(_error), _buffer.data(), static_cast<DWORD>(_buffer.size())) != 0;
}

// The system's text of the error, which the report quotes.
ErrorText Describe(DWORD _error) noexcept {
    ErrorText text{};
    const std::span rest = std::span(text).first(text.size() - 1);
    if (!WriteDirectShowText(_error, rest)) {
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, _error, LANG_USER_DEFAULT,
                       rest.data(), static_cast<DWORD>(rest.size()), nullptr);
    }
    for (size_t end = std::wcslen(text.data()); end > 0 && text[end - 1] <= L' '; --end) {
        text[end - 1] = L'\0';
    }
    return text;
}

}  // namespace

AssertResult _ASSERT_IMPL::__AssertEx(bool _condition, const char* _file, int _line, const char* _expression) noexcept {
    if (_condition) return AssertResult::Holds;
    MLog_P7_ST& logger = MLog_P7_ST::Instance();
    if (!logger.IsOpen()) return AssertResult::NotReported;
    const DWORD error = GetLastError();
    const ErrorText description = Describe(error);
    // The line breaks are the format's, since an argument's are written by code.
    const wchar_t* format = description[0] != L'\0'
                                ? L"###Err###\n%hs(%i): ASSERT( \"%hs\" )\nGetLastError()=0x%08X (%i)\n%s\n"
                                : L"###Err###\n%hs(%i): ASSERT( \"%hs\" )\nGetLastError()=0x%08X (%i)\n%s";
    const bool written = logger.Write(kLogError, _line, _file, "_ASSERT_IMPL::__AssertEx", format, _file, _line,
                                      _expression, error, error, description.data());
    SetLastError(error);
    return written ? AssertResult::Reported : AssertResult::NotReported;
}

}  // namespace kx
