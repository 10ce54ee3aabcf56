// The frame source on its own, over a device that only counts what it is asked. The suite USES framework.
#pragma once

#include <atomic>
#include <mutex>

#include "com/object.h"
#include "framework/source.h"

namespace kx::test {

class PlainSource : public CComObjectRoot, public IMSourceImpl {
public:
    using Interfaces = InterfaceMap<IKXSource_I>;

    void FinalRelease() noexcept { Source_CloseAll(); }

    const XMLParse::XMLNodePtr props = XMLParse::CreateNode(L"m-props");
    std::atomic<int> starts = 0;
    std::atomic<int> closes = 0;
    std::atomic<HRESULT> deviceResult = S_OK;
    // Held by a test, it keeps a start inside the device, which holds the device's lock meanwhile.
    std::mutex startGate;

private:
    const XMLParse::XMLNodePtr& Source_Props() const noexcept final { return props; }
    CriticalSection& Source_DeviceLock() noexcept final { return m_deviceLock; }

    HRESULT Source_OnFrameGet() final {
        ++starts;
        const std::lock_guard gate(startGate);
        return deviceResult;
    }
    HRESULT Source_OnLastReaderClosed() final {
        ++closes;
        return deviceResult;
    }

    CriticalSection m_deviceLock;
};

}  // namespace kx::test
