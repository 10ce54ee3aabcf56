// A device object is one board channel as a COM object sees it. The COM object keeps one for each channel and drives
// the current one through the operations below, from any thread.
#pragma once

#include <kestrix/frame.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "base/auto_obj.h"
#include "base/lock.h"
#include "base/simple_map.h"
#include "props/node.h"

namespace kx {

enum eMState { eMS_Closed = 0, eMS_Stopped = 1, eMS_Started = 3 };

// What capture and playout devices have in common.
class MDeviceBase : public AutoObjBase {
public:
    // The key in the device map.
    const std::wstring& GetName() const noexcept { return m_name; }

    // Neither waits for the device lock, so the device's own thread may call them. Both may change right after.
    eMState GetState() const noexcept { return m_state; }
    AVProps GetFormat() const noexcept;

    // True when anyone holds the channel, this process included.
    virtual bool IsBusy() = 0;

    // Whether the channel can work with a format.
    virtual bool CheckVidProps(const VidProps& /*_video*/) { return true; }
    virtual bool CheckAudProps(const AudProps& /*_audio*/) { return true; }

protected:
    MDeviceBase(std::wstring _name, XMLParse::XMLNodePtr _props);

    void SetFormat(const AVProps& _format) noexcept;

    // For the device class to hold through an open, start, stop or close. A stop waits for the device's thread under
    // it, so that thread must not take it.
    CriticalSection m_deviceLock;
    const XMLParse::XMLNodePtr m_props;  // the root of the COM object's tree
    std::atomic<eMState> m_state = eMS_Closed;

private:
    const std::wstring m_name;
    mutable CSRWLock m_formatLock;
    AVProps m_format{};
};

// Devices by name, in the order of their boards and channels.
template <class Device>
using DeviceMap = CSimpleMap2<std::wstring, CAutoObj<Device>>;

// Where a started capture device hands its frames, on its own thread.
class MFrameCallback {
public:
    // Information texts, in any case: drop all queued frames; take this frame's format as the input format.
    static constexpr std::wstring_view kFlushBuffer = L"__Flush_Buffer__";
    static constexpr std::wstring_view kForceFormatUpdate = L"__Force_Update_FrameFormat_(NDI)__";

    // Without a frame the call reports the failure `_result`, which `_info` describes.
    virtual HRESULT OnFrameReady(IKXFrame* _frame, HRESULT _result, std::wstring_view _info) noexcept = 0;

    // In pull mode OnFrameReady waits for a reader. While this is on it does not, and a call that is waiting goes on.
    virtual void InterruptDelivery(bool _interrupt) noexcept = 0;

protected:
    ~MFrameCallback() = default;
};

// For a capture device to hold while it waits for its thread to end.
class DeliveryInterrupt {
public:
    explicit DeliveryInterrupt(MFrameCallback* _callback) noexcept : m_callback(_callback) {
        if (m_callback) m_callback->InterruptDelivery(true);
    }
    DeliveryInterrupt(const DeliveryInterrupt&) = delete;
    DeliveryInterrupt& operator=(const DeliveryInterrupt&) = delete;
    ~DeliveryInterrupt() {
        if (m_callback) m_callback->InterruptDelivery(false);
    }

private:
    MFrameCallback* const m_callback;
};

// The switch that tells a capture device whether audio is wanted: "true" or "false".
inline constexpr std::wstring_view kAudioEnabledProperty = L"_audio_enabled_";

class MCaptureBase : public MDeviceBase {
public:
    // The tree holds the value already. The name is empty when the host set several properties at once.
    virtual HRESULT Capture_OnPropsSet(std::wstring_view _name, std::wstring_view _value) = 0;

    // Takes the channel for the application.
    virtual HRESULT Capture_Open(const XMLParse::XMLNodePtr& _props) = 0;
    // Opens first when closed. A negative channel count means that audio is off.
    virtual HRESULT Capture_Start(const AVProps& _wanted, MFrameCallback* _callback) = 0;
    virtual HRESULT Capture_Stop() = 0;
    // No frame is delivered once it returns.
    virtual HRESULT Capture_Close() = 0;

    // A device that lists its own audio or video formats answers true. Otherwise it is asked about each standard one.
    virtual bool Reserved8(std::vector<AudProps>& /*_audioFormats*/) { return false; }
    virtual bool Reserved18(std::vector<VidProps>& /*_videoFormats*/) { return false; }

protected:
    using MDeviceBase::MDeviceBase;

    // For the device class to set at a start and to clear at a close.
    std::atomic<MFrameCallback*> m_callback = nullptr;
};

class MRenderBase : public MDeviceBase {
public:
    // As Capture_OnPropsSet.
    virtual HRESULT Render_OnPropsSet(std::wstring_view _name, std::wstring_view _value) = 0;

    virtual HRESULT Render_Open(const XMLParse::XMLNodePtr& _props) = 0;
    virtual HRESULT Render_Start(const AVProps& _format) = 0;
    virtual HRESULT Render_Frame(IKXFrame* _frame) = 0;
    virtual HRESULT Render_Stop() = 0;
    virtual HRESULT Render_Close() = 0;

protected:
    using MDeviceBase::MDeviceBase;
};

}  // namespace kx
