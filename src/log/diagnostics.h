// The description of the machine and the process that opens every log. Any thread, but it sleeps and walks the
// registry, so never one that carries frames. A probe that fails leaves its text empty or says why.
#pragma once

#include <string>

#include "com/windows.h"

namespace kx {

// The whole head, from "Log is open" to the end of the section.
std::wstring Diag_LogHead(const std::wstring& _moduleName);

// The system, processor, memory, displays, drives and devices; at most 65,535 characters.
std::wstring Diag_SystemInfo();

std::wstring Diag_OSVersion(DWORD _major, DWORD _minor, DWORD _build);
std::wstring Diag_ProcessorInfo();
std::wstring Diag_DrivesInfo();
std::wstring Diag_HardwareInfo();

// Empty for a device that is not present.
std::wstring Diag_DeviceLine(HKEY _bus, const std::wstring& _deviceId);

// Four numbers each, joined by dots. They are zeros for a file whose version cannot be read.
struct FileVersions {
    std::wstring file;
    std::wstring product;
};
FileVersions Diag_FileVersions(const wchar_t* _path);

// A file's versions, flags, size and date. On failure the text says what went wrong.
HRESULT Diag_FileVersionStr(const wchar_t* _path, std::wstring& _text);

}  // namespace kx
