// Lists the boards of the current rig, as AJA's SDK lists those of the machine. Any thread may call it.
#pragma once

#include <cstddef>
#include <string>

#include "ntv2card.h"

struct NTV2DeviceInfo {
    NTV2DeviceID deviceID = DEVICE_ID_NOTFOUND;
    ULWord deviceIndex = 0;
    std::string deviceIdentifier;
};

class AJAExport CNTV2DeviceScanner {
public:
    explicit CNTV2DeviceScanner(bool _scanNow = true);

    static size_t GetNumDevices();
    static bool GetDeviceInfo(ULWord _index, NTV2DeviceInfo& _info, bool _rescan = false);
    static bool GetDeviceAtIndex(ULWord _index, CNTV2Card& _card);
};
