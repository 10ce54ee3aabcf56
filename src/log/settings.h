// The per-user log settings and the names and options that follow from them. Any thread; nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// What this module and its process are called in the log.
struct LogNames {
    std::wstring module;
    std::wstring process;
    uint32_t processId = 0;
};

// From file names without their folders. A parent of 0 is an unknown one.
LogNames Log_MakeNames(const std::wstring& _moduleFile, std::wstring _executableFile, uint32_t _processId,
                       uint32_t _parentId);

// The names of this module in this process.
LogNames Log_OwnNames();

// A REG_SZ or REG_DWORD value as text; empty when it is missing or of another type.
std::wstring Log_ReadSetting(const wchar_t* _name);

// Whether a "log.modules" value selects the module.
bool Log_ModuleMatches(std::wstring_view _moduleName, std::wstring_view _selection);

// The name of the log's files. Modules that derive the same name write to the same log.
std::wstring Log_Name(const LogNames& _names);

// The options from which the library makes a client.
std::wstring Log_OptionsText(const std::wstring& _logName);

}  // namespace kx
