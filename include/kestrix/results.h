// The result codes that the module gives beside COM's own (E_POINTER, E_INVALIDARG and so on).
#pragma once

#include <windows.h>

namespace kx {

constexpr HRESULT MakeResult(unsigned long _bits) noexcept {
    return static_cast<HRESULT>(_bits);
}

constexpr HRESULT kWrongState = MakeResult(0x80040227);
constexpr HRESULT kFormatNotAccepted = MakeResult(0x8004022A);  // by a format set
constexpr HRESULT kFormatNotUsable = MakeResult(0x80040248);    // by a start or for a frame
constexpr HRESULT kNoDevice = MakeResult(0x80040275);           // no board was found
constexpr HRESULT kFileNotFound = MakeResult(0x80070002);
constexpr HRESULT kEntryPointNotFound = MakeResult(0x8007007F);
constexpr HRESULT kDeviceBusy = MakeResult(0x800700AA);  // when a device is selected, or a start waits too long
constexpr HRESULT kNotFound = MakeResult(0x80070490);
constexpr HRESULT kBadIndex = MakeResult(0x80070585);
constexpr HRESULT kTimeout = MakeResult(0x800705B4);
constexpr HRESULT kWrongThread = MakeResult(0x80070610);  // a thread was asked to wait for itself
constexpr HRESULT kChannelBusy = MakeResult(0x80070964);  // when a channel is opened or started
constexpr HRESULT kNoCurrentDevice = MakeResult(0x800710D2);

}  // namespace kx
