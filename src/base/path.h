// File paths as wide texts, in which "/" and "\" both separate. Any thread may call these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/windows.h"

namespace kx {

// True for a URL, a drive path and a UNC path.
bool Path_IsAbsolute(std::wstring_view _path) noexcept;

// `_relative` as seen from the folder of the file `_base`. Empty when `_base` is not absolute or nothing is named.
std::wstring Path_Combine(std::wstring_view _base, std::wstring_view _relative);

// The end of the path from its file name on, and from its extension's "." on.
std::wstring_view Path_FindFileName(std::wstring_view _path) noexcept;
std::wstring_view Path_FindExtension(std::wstring_view _path) noexcept;

// The path up to its file name, with the separator.
std::wstring_view Path_FindFolder(std::wstring_view _path) noexcept;

// Puts "*" before the extension, or `_prefix` before the file name.
std::wstring Path_AddWildcard(std::wstring_view _path);
std::wstring Path_AddPrefix(std::wstring_view _path, std::wstring_view _prefix);

// The full paths of the files that match a pattern or lie in a folder.
std::vector<std::wstring> Path_ListFiles(const std::wstring& _pathOrPattern);

// The file of a loaded module, or of the program for null. Empty when it cannot be told.
std::wstring Path_OfModule(HMODULE _module);

// The system's folder, with the separator.
std::wstring Path_SystemFolder();

// Loads the DLL of that path and nothing else, and finds its own imports in its folder and the system's: never in the
// current folder or along PATH. Null for a path that is not absolute.
HMODULE Path_LoadLibrary(const std::wstring& _path) noexcept;

}  // namespace kx
