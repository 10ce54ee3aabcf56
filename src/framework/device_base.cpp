#include "framework/device_base.h"

#include <mutex>

#include "base/text.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {

KXDeviceBase_Capture::KXDeviceBase_Capture(const wchar_t* _className)
    : IKXDeviceImpl_Capture(_className), IMFormatImpl(GetXMLProps()) {}

void KXDeviceBase_Capture::FinalRelease() noexcept {
    Source_CloseAll();
    ReleaseDevices();
}

// Only the input format concerns the device.
bool KXDeviceBase_Capture::CheckVideoFormat(eMFormatType _type, const VidProps& _format) {
    if (_type != eMFT_Input) return true;
    const std::lock_guard lock(m_deviceLock);
    return !m_apCurrentDevice || m_apCurrentDevice->CheckVidProps(_format);
}

bool KXDeviceBase_Capture::CheckAudioFormat(eMFormatType _type, const AudProps& _format) {
    if (_type != eMFT_Input) return true;
    const std::lock_guard lock(m_deviceLock);
    return !m_apCurrentDevice || m_apCurrentDevice->CheckAudProps(_format);
}

// The lock is kept to the end, so that one device answers for the whole list.
std::vector<VidProps> KXDeviceBase_Capture::FillVideoFormats(eMFormatType _type) {
    const std::lock_guard lock(m_deviceLock);
    std::vector<VidProps> formats;
    if (_type == eMFT_Input && m_apCurrentDevice && m_apCurrentDevice->Reserved18(formats)) return formats;
    return IMFormatImpl::FillVideoFormats(_type);
}

std::vector<AudProps> KXDeviceBase_Capture::FillAudioFormats(eMFormatType _type) {
    const std::lock_guard lock(m_deviceLock);
    std::vector<AudProps> formats;
    if (_type == eMFT_Input && m_apCurrentDevice && m_apCurrentDevice->Reserved8(formats)) return formats;
    return IMFormatImpl::FillAudioFormats(_type);
}

HRESULT KXDeviceBase_Capture::OnFrameReady(IKXFrame* _frame, HRESULT _result, std::wstring_view _info) noexcept {
    return ComBoundary([&] {
        if (EqualsNoCase(_info, kFlushBuffer)) {
            Source_FlushAll();
        } else if (_frame) {
            Deliver(*_frame, EqualsNoCase(_info, kForceFormatUpdate));
        } else {
            OnError(_result, _info);
        }
    });
}

void KXDeviceBase_Capture::OnError(HRESULT _result, std::wstring_view _info) const {
    KX_LOG(kLogTrace, L"###Err### %s: OnFrameReady() - ERROR OCCURS hr=%08X, Info:%ws\n", m_className, _result,
           std::wstring(_info).c_str());
}

void KXDeviceBase_Capture::Deliver(IKXFrame& _frame, bool _forceFormat) {
    if (!IsAudioEnabled()) _frame.AudioPut(nullptr, 0, nullptr);
    if (_forceFormat || !HasInputVideo()) {
        AVProps props{};
        int samples = 0;
        if (SUCCEEDED(_frame.AVPropsGet(&props, &samples))) AdoptInputFormat(props, _forceFormat);
    }
    Source_PutFrame(&_frame);
}

}  // namespace kx
