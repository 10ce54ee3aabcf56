#include "playout/renderer_object.h"

#include "aja/object_settings.h"
#include "com/bstr.h"
#include "log/log.h"
#include "playout/frame_intake.h"
#include "playout/playout_settings.h"
#include "runtime/factory.h"
#include "runtime/frames.h"

namespace kx {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Quintara\\Kestrix\\KXRenderer\\AJA2";

}  // namespace

CCoKXRendererAJA2::CCoKXRendererAJA2() : IMFormatImpl(GetXMLProps()) {
    SetPlayoutDefaults(*GetXMLProps());
}

HRESULT CCoKXRendererAJA2::FinalConstruct() {
    ThrowIfFailed(CreateFreeThreadedMarshaler());
    LoadSettings(*GetXMLProps(), kSettingsKey);
    m_devices = MRendererAJA2::EnumDevicesXML(GetXMLProps());
    return m_devices.GetSize() > 0 ? S_OK : kNoDevice;
}

HRESULT CCoKXRendererAJA2::DeviceGetCount(int /*_type*/, int* _count) noexcept {
    if (!_count) return E_POINTER;
    *_count = m_devices.GetSize();
    return S_OK;
}

HRESULT CCoKXRendererAJA2::DeviceGetByIndex(int /*_type*/, int _index, BSTR* _name, int* _busy) noexcept {
    if (!m_devices.IsValidPosition(_index)) return kBadIndex;
    return ComBoundary([&] {
        if (_busy) *_busy = m_devices.GetValueAt(_index)->IsBusy() ? 1 : 0;
        CopyOut(m_devices.GetKeyAt(_index), _name);
    });
}

// A busy channel can be selected: the host learns of it from DeviceOpen or from its first frame.
HRESULT CCoKXRendererAJA2::DeviceSet(int /*_type*/, int _index, BSTR /*_properties*/) noexcept {
    if (!m_devices.IsValidPosition(_index)) return kBadIndex;
    return ComBoundary([&] {
        const CSRWLockGuard guard(m_selectionLock, LockMode::Exclusive);
        // A device that another thread is restarting shows as stopped for a moment.
        if (CurrentDevice().GetState() != eMS_Closed) CurrentDevice().Render_Stop();
        m_current = _index;
        CurrentDevice().Render_Open(GetXMLProps());
    });
}

HRESULT CCoKXRendererAJA2::DeviceGet(int /*_type*/, int* _index, BSTR* _name) noexcept {
    const int current = m_current;
    if (_index) *_index = current;
    return ComBoundary([&] { CopyOut(m_devices.GetKeyAt(current), _name); });
}

HRESULT CCoKXRendererAJA2::DeviceOpen(BSTR /*_configuration*/, BSTR /*_properties*/) noexcept {
    return ComBoundary([&] { return CurrentDevice().Render_Open(GetXMLProps()); });
}

HRESULT CCoKXRendererAJA2::DeviceClose() noexcept {
    return ComBoundary([&] { return CurrentDevice().Render_Close(); });
}

HRESULT CCoKXRendererAJA2::OnSetMProps(std::wstring_view _name, std::wstring_view _value) {
    CurrentDevice().Render_OnPropsSet(_name, _value);
    return S_OK;
}

HRESULT CCoKXRendererAJA2::ReceiverFramePut(IKXFrame* _frame, int /*_reserved*/, BSTR /*_hints*/) noexcept {
    if (!_frame) return E_POINTER;
    return ComBoundary([&] {
        _frame->OnReceive();
        CComPtr<IKXFrame> frame;
        // The factory tells of a missing runtime once.
        const HRESULT adopted = KXFrame_FromObject(_frame, frame);
        if (adopted == kNoRuntime) return adopted;
        if (!KX_ASSERT_TEXT(SUCCEEDED(adopted), "(((HRESULT)(hr)) >= 0)")) return adopted;
        frame = KXFrame_ToPacked(std::move(frame));
        return frame ? MediaReceive_I(frame.Get()) : kNoRuntime;
    });
}

HRESULT CCoKXRendererAJA2::MediaReceive_I(IKXFrame* _frame) {
    const VidProps video = KXFrame_InfoGet(_frame).props.video;
    CSRWLockGuard guard(m_selectionLock, LockMode::Shared);
    if (CurrentDevice().IsVideoFormatSupported(video)) return CurrentDevice().Render_Frame(_frame);
    guard.Release();
    KXFrame_Pace(_frame);
    return S_FALSE;
}

}  // namespace kx
