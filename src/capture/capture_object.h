// The COM class KXCaptureAJA2: the framework's capture object over the input channels of all AJA boards. Any thread
// may call it.
#pragma once

#include "framework/device_base.h"
#include "framework/object_impl.h"

namespace kx {

class CCoKXCaptureAJA2 : public KXDeviceBase_Capture, public IKXObjectImpl {
public:
    using Interfaces = InterfaceMap<IKXProps, IKXSource_I, IKXDevice, IKXFormat, IKXObject>;

    // kNoDevice when no board has a channel to offer.
    HRESULT FinalConstruct();

protected:
    CCoKXCaptureAJA2();
    ~CCoKXCaptureAJA2() = default;
};

}  // namespace kx
