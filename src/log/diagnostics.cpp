#include "log/diagnostics.h"

#include <intrin.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/clock.h"
#include "base/format.h"
#include "base/handle.h"
#include "base/library.h"
#include "base/path.h"
#include "base/registry_key.h"

namespace kx {
namespace {

constexpr size_t kRuleLength = 78;
constexpr size_t kLongestBody = 65'535;

unsigned Megabytes(uint64_t _bytes) {
    return static_cast<unsigned>(_bytes >> 20U);
}

std::wstring LocalTime() {
    constexpr std::array kMonths{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return Format(L"%u/%s/%u %02i:%02i:%02i.%03i", now.wYear, kMonths.at(now.wMonth - 1U), now.wDay, now.wHour,
                  now.wMinute, now.wSecond, now.wMilliseconds);
}

std::wstring CurrentDirectory() {
    std::array<wchar_t, MAX_PATH + 1> folder{};
    GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    return folder.data();
}

std::wstring ModuleList() {
    const CSmartHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0));
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!Module32FirstW(snapshot.Get(), &entry)) return L"ERR: GetModules Failed";
    std::wstring text;
    do {
        std::wstring version;
        Diag_FileVersionStr(entry.szExePath, version);
        text += Format(L"\t[0x%p] \"%s\" %s\r\n", entry.modBaseAddr, entry.szExePath, version);
    } while (Module32NextW(snapshot.Get(), &entry));
    return text;
}

// GetVersionEx answers with the version that the host's manifest names, not the one that runs.
std::wstring RunningOSVersion() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    LONG(WINAPI * getVersion)(OSVERSIONINFOW*) = nullptr;
    if (FindExport(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion", getVersion)) getVersion(&version);
    return Diag_OSVersion(version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
}

const wchar_t* OSName(DWORD _major, DWORD _minor, DWORD _build) {
    constexpr DWORD kFirstWindows11Build = 22'000;
    if (_major == 10 && _minor == 0) return _build >= kFirstWindows11Build ? L"Windows 11" : L"Windows 10";
    if (_major == 6 && _minor >= 1 && _minor <= 3) return _minor == 1 ? L"Windows 7" : L"Windows 8";
    return L"";
}

// 0 when the clock cannot be measured.
int MeasureMegahertz() {
    constexpr DWORD kMeasureMs = 10;
    const MClock clock;
    const uint64_t firstTick = __rdtsc();
    Sleep(kMeasureMs);
    const uint64_t ticks = __rdtsc() - firstTick;
    const auto microseconds = static_cast<uint64_t>(clock.GetTime() / 10);
    return microseconds > 0 ? static_cast<int>(ticks / microseconds) : 0;
}

std::wstring MemoryStatus() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatusEx(&memory);
    return Format(
        L"\tPhysical :\ttotal %u MB,\tavailable %u MB\r\n"
        L"\tVirtual :\ttotal %u MB,\tavailable %u MB\r\n"
        L"\tPage file :\ttotal %u MB,\tavailable %u MB",
        Megabytes(memory.ullTotalPhys), Megabytes(memory.ullAvailPhys), Megabytes(memory.ullTotalVirtual),
        Megabytes(memory.ullAvailVirtual), Megabytes(memory.ullTotalPageFile), Megabytes(memory.ullAvailPageFile));
}

std::wstring SystemSummary() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return Format(L"OEM ID: %u, number of processors: %u, page size: %u, processor type: %u", info.dwOemId,
                  info.dwNumberOfProcessors, info.dwPageSize, info.dwProcessorType);
}

std::wstring Displays() {
    std::wstring text;
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEW device{};
        device.cb = sizeof(device);
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0) ||
            !EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) {
            return text;
        }
        text += Format(L"%i. %s, display mode: %i*%i*%ibpp %iHz\r\n", index, device.DeviceString, mode.dmPelsWidth,
                       mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency);
    }
}

}  // namespace

std::wstring Diag_LogHead(const std::wstring& _moduleName) {
    const std::wstring rule(kRuleLength, L'-');
    std::wstring head = L"Log is open, cut here " + rule + L"\r\n\r\n";
    head += L"SYSTEM INFORMATION SECTION:\r\n\r\n";
    head += L"Local time: " + LocalTime() + L"\r\n\r\n";
    head += L"PROCESS: " + Path_OfModule(nullptr) + L"\r\n\r\n";
    head += L"Current directory: " + CurrentDirectory() + L"\r\n\r\n";
    head += L"DLL: " + _moduleName + L"\r\n\r\n";
    head += Diag_SystemInfo() + L"\r\n\r\n";
    head += L"List of modules in process: \r\n\r\n" + ModuleList() + L"\r\n";
    head += L"END OF SYSTEM INFORMATION SECTION \r\n" + rule + L"\r\n";
    return head;
}

std::wstring Diag_SystemInfo() {
    std::wstring body = L"OS version: " + RunningOSVersion() + L"\r\n";
    body += L"Processor: " + Diag_ProcessorInfo() + L"\r\n";
    body += L"Memory status:\r\n" + MemoryStatus() + L"\r\n";
    body += L"System information: " + SystemSummary() + L"\r\n";
    body += L"Display info:\r\n" + Displays() + L"\r\n";
    body += L"Drives information:\r\n" + Diag_DrivesInfo() + L"\r\n";
    body += L"Hardware information:\r\n" + Diag_HardwareInfo();
    body.resize(std::min(body.size(), kLongestBody));
    return body;
}

std::wstring Diag_OSVersion(DWORD _major, DWORD _minor, DWORD _build) {
    return Format(L"%s ver. %i.%i, build %i", OSName(_major, _minor, _build), _major, _minor, _build);
}

std::wstring Diag_ProcessorInfo() {
    const auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
    const std::wstring text = Format(L"%s %s (%i MHz)", key.ReadText(L"ProcessorNameString").value_or(L""),
                                     key.ReadText(L"Identifier").value_or(L""), key.ReadDword(L"~MHz").value_or(0));
    const int megahertz = MeasureMegahertz();
    return text + (megahertz != 0 ? Format(L", calculated freq %i MHz", megahertz)
                                  : L", cannot calculate processor frequency !!!");
}

}  // namespace kx
