#include "base/path.h"

#include <algorithm>
#include <memory>

#include "base/text.h"

namespace kx {
namespace {

constexpr std::wstring_view kSeparators = L"/\\";
constexpr size_t kNone = std::wstring_view::npos;

bool IsSeparator(wchar_t _character) noexcept {
    return kSeparators.find(_character) != kNone;
}

bool IsLetter(wchar_t _character) noexcept {
    return ToLower(_character) >= L'a' && ToLower(_character) <= L'z';
}

std::wstring InsertBefore(std::wstring_view _path, std::wstring_view _end, std::wstring_view _inserted) {
    return std::wstring(_path).insert(_path.size() - _end.size(), _inserted);
}

struct CloseSearch {
    void operator()(HANDLE _search) const noexcept {
        if (_search != INVALID_HANDLE_VALUE) FindClose(_search);
    }
};

std::vector<std::wstring> FindFiles(const std::wstring& _pattern) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found{};
    const std::unique_ptr<void, CloseSearch> search(FindFirstFileW(_pattern.c_str(), &found));
    if (search.get() == INVALID_HANDLE_VALUE) return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        files.push_back(std::wstring(Path_FindFolder(_pattern)) + found.cFileName);
    } while (FindNextFileW(search.get(), &found));
    return files;
}

}  // namespace

bool Path_IsAbsolute(std::wstring_view _path) noexcept {
    if (_path.find(L"://") != kNone) return true;
    if (_path.size() < 4) return false;
    if (IsLetter(_path[0]) && _path[1] == L':' && IsSeparator(_path[2])) return true;
    return _path.starts_with(L"\\\\") &&
           (_path[2] == L'.' || IsLetter(_path[2]) || (_path[2] >= L'0' && _path[2] <= L'9'));
}

std::wstring Path_Combine(std::wstring_view _base, std::wstring_view _relative) {
    if (_base.empty()) return std::wstring(_relative);
    if (!Path_IsAbsolute(_base)) return {};
    if (Path_IsAbsolute(_relative)) return std::wstring(_relative);

    std::wstring_view rest = _relative.substr(std::min(_relative.find_first_not_of(kSeparators), _relative.size()));
    size_t separator = _base.find_last_of(kSeparators);
    while (rest.size() > 2 && rest.starts_with(L"..") && IsSeparator(rest[2])) {
        rest.remove_prefix(3);
        separator = _base.substr(0, separator).find_last_of(kSeparators);
        if (separator == kNone) return std::wstring(_relative);
    }
    if (rest.empty()) return {};
    return std::wstring(_base.substr(0, separator + 1)).append(rest);
}

std::wstring_view Path_FindFileName(std::wstring_view _path) noexcept {
    const size_t separator = _path.find_last_of(kSeparators);
    if (separator != kNone) return _path.substr(separator + 1);
    return _path.size() >= 2 && _path[1] == L':' ? _path.substr(2) : _path;
}

std::wstring_view Path_FindExtension(std::wstring_view _path) noexcept {
    const std::wstring_view name = Path_FindFileName(_path);
    const size_t dot = name.rfind(L'.');
    return name.substr(dot == kNone || dot == 0 ? name.size() : dot);
}

std::wstring_view Path_FindFolder(std::wstring_view _path) noexcept {
    return _path.substr(0, _path.size() - Path_FindFileName(_path).size());
}

std::wstring Path_AddWildcard(std::wstring_view _path) {
    return InsertBefore(_path, Path_FindExtension(_path), L"*");
}

std::wstring Path_AddPrefix(std::wstring_view _path, std::wstring_view _prefix) {
    return InsertBefore(_path, Path_FindFileName(_path), _prefix);
}

std::vector<std::wstring> Path_ListFiles(const std::wstring& _pathOrPattern) {
    const DWORD attributes = GetFileAttributesW(_pathOrPattern.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FindFiles(_pathOrPattern);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return FindFiles(_pathOrPattern + (IsSeparator(_pathOrPattern.back()) ? L"*.*" : L"\\*.*"));
}

std::wstring Path_OfModule(HMODULE _module) {
    constexpr DWORD kLongestPath = 32'768;
    std::wstring path(kLongestPath, L'\0');
    return path.substr(0, GetModuleFileNameW(_module, path.data(), kLongestPath));
}

std::wstring Path_SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetSystemDirectoryW(folder.data(), MAX_PATH));
    return folder.empty() ? folder : folder + L'\\';
}

HMODULE Path_LoadLibrary(const std::wstring& _path) noexcept {
    if (!Path_IsAbsolute(_path)) return nullptr;
    const HMODULE module =
        LoadLibraryExW(_path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // A system without these flags searches as it always does, but a full path is not searched for.
    const bool flagsUnknown = !module && GetLastError() == ERROR_INVALID_PARAMETER;
    return flagsUnknown ? LoadLibraryW(_path.c_str()) : module;
}

}  // namespace kx
