// The device side of a capture COM object: device selection, the frame source, properties and formats, joined. A class
// derives from it, lists its interfaces and hands its devices to SetDevices in FinalConstruct. Any thread may call it.
//
// Locks are taken in this order: the format part's set lock, the device lock, the device object's own, then those of
// formats, properties and readers. A device's thread takes only the last three.
#pragma once

#include "com/object.h"
#include "framework/device_selection.h"
#include "framework/format_impl.h"
#include "framework/props_impl.h"
#include "framework/source.h"

namespace kx {

class KXDeviceBase_Capture : public CComObjectRoot,
                             public IKXDeviceImpl_Capture,
                             public IMSourceImpl,
                             public IMPropsImpl,
                             public IMFormatImpl {
public:
    // Ends every wait for a frame and closes the device, while all parts are still there.
    void FinalRelease() noexcept;

protected:
    // The name is for the log, and must outlive the object.
    explicit KXDeviceBase_Capture(const wchar_t* _className);
    ~KXDeviceBase_Capture() = default;

private:
    const XMLParse::XMLNodePtr& Source_Props() const noexcept final { return GetXMLProps(); }
    CriticalSection& Source_DeviceLock() noexcept final { return m_deviceLock; }
    HRESULT Source_OnFrameGet() final { return StartOnDemand(); }
    HRESULT Source_OnLastReaderClosed() final { return DeviceClose(); }

    const XMLParse::XMLNodePtr& Device_Props() const noexcept final { return GetXMLProps(); }
    AVProps Device_InputFormat() const noexcept final { return GetInputFormat(); }

    HRESULT OnSetMProps(std::wstring_view _name, std::wstring_view _value) final {
        return PassPropertyOn(_name, _value);
    }

    bool CheckVideoFormat(eMFormatType _type, const VidProps& _format) final;
    bool CheckAudioFormat(eMFormatType _type, const AudProps& _format) final;
    std::vector<VidProps> FillVideoFormats(eMFormatType _type) final;
    std::vector<AudProps> FillAudioFormats(eMFormatType _type) final;
    bool OnChangeFormat() final { return RestartIfFormatChanged(); }

    HRESULT OnFrameReady(IKXFrame* _frame, HRESULT _result, std::wstring_view _info) noexcept final;
    void InterruptDelivery(bool _interrupt) noexcept final { Source_InterruptPut(_interrupt); }
    void OnError(HRESULT _result, std::wstring_view _info) const;
    void Deliver(IKXFrame& _frame, bool _forceFormat);
};

}  // namespace kx
