#include "log/diagnostics.h"

#include <array>
#include <cwchar>

#include "base/format.h"
#include "base/registry_key.h"

namespace kx {
namespace {

// While this lives, asking about a drive without a disk fails instead of showing a message box on the air machine.
class QuietDriveErrors {
public:
    QuietDriveErrors() noexcept { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_previous); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;
    ~QuietDriveErrors() { SetThreadErrorMode(m_previous, nullptr); }

private:
    DWORD m_previous = 0;
};

const wchar_t* DriveTypeName(UINT _type) {
    constexpr std::array kNames{L"UNKNOWN", L"NO_ROOT_DIR", L"REMOVABLE", L"FIXED", L"REMOTE", L"CDROM", L"RAMDISK"};
    return _type < kNames.size() ? kNames.at(_type) : L"absolutely unknown";
}

std::wstring DriveSpace(const wchar_t* _root) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    if (!GetDiskFreeSpaceExW(_root, &available, &total, nullptr)) return Format(L" %22s", L" ");
    return Format(L" %8dmb %8dmb", static_cast<int>(available.QuadPart >> 20U),
                  static_cast<int>(total.QuadPart >> 20U));
}

std::wstring VolumeInfo(const wchar_t* _root) {
    constexpr DWORD kNameSize = MAX_PATH + 1;
    std::array<wchar_t, kNameSize> label{};
    std::array<wchar_t, kNameSize> fileSystem{};
    DWORD flags = 0;
    if (!GetVolumeInformationW(_root, label.data(), kNameSize, nullptr, nullptr, &flags, fileSystem.data(),
                               kNameSize)) {
        return {};
    }
    std::wstring text = Format(L" %-6s%s %-16s flags[%08X]", fileSystem.data(), DriveSpace(_root), label.data(), flags);
    const DWORD attributes = GetFileAttributesW(Format(L"%sVIDEO_TS", _root).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) text += Format(L" VIDEO_TS is present: %08X", attributes);
    return text;
}

std::wstring DeviceText(const RegistryKey& _instance, const wchar_t* _name) {
    return _instance.ReadText(_name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_MULTI_SZ).value_or(L"");
}

std::wstring DeviceText(const RegistryKey& _instance, const wchar_t* _name, const wchar_t* _fallback) {
    const std::wstring text = DeviceText(_instance, _name);
    return text.empty() ? DeviceText(_instance, _fallback) : text;
}

std::wstring BusText(HKEY _buses, const std::wstring& _name) {
    const auto bus = RegistryKey::Open(_buses, _name.c_str());
    if (!bus) return Format(L"Can't open hardware subkey %s, hr=0x%X\r\n", _name, bus.Result());
    std::wstring text = _name;
    for (const std::wstring& deviceId : bus.SubkeyNames()) {
        text += Diag_DeviceLine(bus.Get(), deviceId);
    }
    return text;
}

}  // namespace

std::wstring Diag_DrivesInfo() {
    const QuietDriveErrors quiet;
    std::array<wchar_t, 1024> roots{};
    GetLogicalDriveStringsW(static_cast<DWORD>(roots.size() - 1), roots.data());

    std::wstring text = L"\tletter type fs free total label flags\r\n";
    for (const wchar_t* root = roots.data(); *root != L'\0'; root += std::wcslen(root) + 1) {
        const UINT type = GetDriveTypeW(root);
        text += Format(L"\t%s %-10s", root, DriveTypeName(type));
        // These two can take many seconds to answer.
        if (type != DRIVE_REMOVABLE && type != DRIVE_REMOTE) text += VolumeInfo(root);
        text += L"\r\n";
    }
    return text;
}

std::wstring Diag_HardwareInfo() {
    const auto buses = RegistryKey::Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum");
    if (!buses) return Format(L"Can't open subkey for hardware enumeration, hr=0x%X\r\n", buses.Result());
    std::wstring text;
    for (const std::wstring& name : buses.SubkeyNames()) {
        if (name != L"Root") text += BusText(buses.Get(), name);
    }
    return text;
}

std::wstring Diag_DeviceLine(HKEY _bus, const std::wstring& _deviceId) {
    const auto device = RegistryKey::Open(_bus, _deviceId.c_str());
    const std::vector<std::wstring> instances = device.SubkeyNames();
    if (instances.empty()) return {};
    const auto instance = RegistryKey::Open(device.Get(), instances.front().c_str());
    // Only a device that is plugged in has this key.
    if (!RegistryKey::Open(instance.Get(), L"Control")) return {};
    return Format(L"\t%-15s\t%s (%s)\r\n", DeviceText(instance, L"Class", L"CompatibleIDs") + L':',
                  DeviceText(instance, L"FriendlyName", L"DeviceDesc"), DeviceText(instance, L"Mfg"));
}

}  // namespace kx
