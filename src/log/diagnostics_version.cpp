#include "log/diagnostics.h"

#include <array>
#include <cstddef>
#include <vector>

#include "base/format.h"

namespace kx {
namespace {

struct FileFlag {
    DWORD bit;
    const wchar_t* name;
};

constexpr std::array<FileFlag, 6> kFileFlags{{
    {VS_FF_DEBUG, L"DEBUG"},
    {VS_FF_PRERELEASE, L"PRERELEASE"},
    {VS_FF_PATCHED, L"PATCHED"},
    {VS_FF_PRIVATEBUILD, L"PRIVATEBUILD"},
    {VS_FF_INFOINFERRED, L"INFOINFERRED"},
    {VS_FF_SPECIALBUILD, L"SPECIALBUILD"},
}};

std::wstring FlagsText(DWORD _flags) {
    std::wstring text;
    for (const auto& [bit, name] : kFileFlags) {
        if ((_flags & bit) != 0) {
            text += text.empty() ? L"" : L"+";
            text += name;
        }
    }
    return text;
}

std::wstring VersionText(DWORD _high, DWORD _low) {
    return Format(L"%d.%d.%d.%d", HIWORD(_high), LOWORD(_high), HIWORD(_low), LOWORD(_low));
}

std::wstring SizeAndDate(const wchar_t* _path) {
    WIN32_FILE_ATTRIBUTE_DATA file{};
    SYSTEMTIME written{};
    if (GetFileAttributesExW(_path, GetFileExInfoStandard, &file)) {
        FileTimeToSystemTime(&file.ftLastWriteTime, &written);
    }
    return Format(L"{%i %i/%i/%i %i:%02i:%02i}", file.nFileSizeLow, written.wYear, written.wMonth, written.wDay,
                  written.wHour, written.wMinute, written.wSecond);
}

HRESULT ReportLastError(const wchar_t* _what, std::wstring& _text) {
    const DWORD error = GetLastError();
    _text = Format(L"%s %i", _what, error);
    return HRESULT_FROM_WIN32(error != ERROR_SUCCESS ? error : ERROR_NOT_FOUND);
}

// On failure the text says what went wrong.
HRESULT ReadFixedInfo(const wchar_t* _path, VS_FIXEDFILEINFO& _info, std::wstring& _text) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetFileVersionInfoSizeW(_path, nullptr);
    if (size == 0) return ReportLastError(L"Version info not found, error", _text);
    std::vector<std::byte> resource(size);
    if (!GetFileVersionInfoW(_path, 0, size, resource.data())) {
        return ReportLastError(L"### Version info error", _text);
    }

    void* root = nullptr;
    UINT rootSize = 0;
    if (!VerQueryValueW(resource.data(), L"\\", &root, &rootSize)) {
        _text = L"### VerQueryValue() FAILED";
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    if (root == nullptr || rootSize < sizeof(VS_FIXEDFILEINFO)) {
        _text = L"### VerQueryValue(): bad returned data";
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
    _info = *static_cast<const VS_FIXEDFILEINFO*>(root);
    return S_OK;
}

}  // namespace

FileVersions Diag_FileVersions(const wchar_t* _path) {
    VS_FIXEDFILEINFO info{};
    std::wstring failure;
    ReadFixedInfo(_path, info, failure);
    return {VersionText(info.dwFileVersionMS, info.dwFileVersionLS),
            VersionText(info.dwProductVersionMS, info.dwProductVersionLS)};
}

HRESULT Diag_FileVersionStr(const wchar_t* _path, std::wstring& _text) {
    if (_path == nullptr) return E_INVALIDARG;
    VS_FIXEDFILEINFO info{};
    if (const HRESULT result = ReadFixedInfo(_path, info, _text); FAILED(result)) return result;
    _text = Format(L"%s (%s) %s %s", VersionText(info.dwFileVersionMS, info.dwFileVersionLS),
                   VersionText(info.dwProductVersionMS, info.dwProductVersionLS), FlagsText(info.dwFileFlags),
                   SizeAndDate(_path));
    return S_OK;
}

}  // namespace kx
