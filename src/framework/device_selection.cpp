#include "framework/device_selection.h"

#include <iterator>
#include <mutex>
#include <utility>

#include "com/bstr.h"
#include "com/error.h"
#include "framework/format_rules.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/video_props.h"

namespace kx {
namespace {

// By eMAudioSource.
constexpr const wchar_t* kAudioSources[] = {L"<From Video>", L"<No Audio>"};
constexpr int kAudioSourceCount = std::size(kAudioSources);

// The busy state of the object's own device.
constexpr int kBusyHere = -1;

// The attributes of a configuration text, and of the selection as XML.
constexpr std::wstring_view kVideoKey = L"video";
constexpr std::wstring_view kAudioEnabledKey = L"audio_enabled";

HRESULT DescribeAudioSource(int _index, BSTR* _name) {
    if (_index < 0 || _index >= kAudioSourceCount) return kBadIndex;
    CopyOut(kAudioSources[_index], _name);
    KX_LOG(kLogTrace, L"AUDIO Idx:%d Name:%ws", _index, kAudioSources[_index]);
    return S_OK;
}

}  // namespace

STDMETHODIMP IKXDeviceImpl_Capture::DeviceGetCount(int _type, int* _count) noexcept {
    if (!_count) return E_POINTER;
    *_count = 0;
    if (_type == eMDT_Video) *_count = m_devices.GetSize();
    if (_type == eMDT_Audio) *_count = kAudioSourceCount;
    KX_LOG(kLogTrace, L"Type:%d Count:%d", _type, *_count);
    return S_OK;
}

STDMETHODIMP IKXDeviceImpl_Capture::DeviceGetByIndex(int _type, int _index, BSTR* _name, int* _busy) noexcept {
    return ComBoundary([&] {
        if (_type == eMDT_Video) return DescribeVideoDevice(_index, _name, _busy);
        return _type == eMDT_Audio ? DescribeAudioSource(_index, _name) : E_INVALIDARG;
    });
}

STDMETHODIMP IKXDeviceImpl_Capture::DeviceSet(int _type, int _index, BSTR _properties) noexcept {
    const std::lock_guard lock(m_deviceLock);
    KX_LOG(kLogTrace, L"(Type:%d, Idx:%d, Param:%ws)", _type, _index, _properties);
    return ComBoundary([&] {
        if (_type == eMDT_Video) return SelectVideo(_index, View(_properties));
        return _type == eMDT_Audio ? SelectAudio(_index) : E_INVALIDARG;
    });
}

STDMETHODIMP IKXDeviceImpl_Capture::DeviceGet(int _type, int* _index, BSTR* _name) noexcept {
    return ComBoundary([&] { return DescribeSelection(_type, _index, _name); });
}

STDMETHODIMP IKXDeviceImpl_Capture::DeviceOpen(BSTR _configuration, BSTR _properties) noexcept {
    const std::lock_guard lock(m_deviceLock);
    return ComBoundary([&] { return Open(_configuration, _properties, true); });
}

STDMETHODIMP IKXDeviceImpl_Capture::DeviceClose() noexcept {
    const std::lock_guard lock(m_deviceLock);
    return ComBoundary([&] { return Close(); });
}

void IKXDeviceImpl_Capture::SetDevices(DeviceMap<MCaptureBase> _devices) {
    m_devices = std::move(_devices);
    for (int index = 0; index < m_devices.GetSize(); ++index) {
        if (SUCCEEDED(DeviceSet(eMDT_Video, index, nullptr))) break;
    }
}

void IKXDeviceImpl_Capture::ReleaseDevices() noexcept {
    const std::lock_guard lock(m_deviceLock);
    DeviceClose();
    m_apCurrentDevice.Release();
    m_devices.RemoveAll();
}

HRESULT IKXDeviceImpl_Capture::StartOnDemand() {
    const std::lock_guard lock(m_deviceLock);
    if (!m_apCurrentDevice) return kNoCurrentDevice;
    if (m_apCurrentDevice->GetState() == eMS_Started) return S_OK;

    const HRESULT result = Open(nullptr, nullptr, m_audioEnabled);
    if (FAILED(result)) KX_LOG(kLogTrace, L"###Err### %s: Source_OnFrameGet() - DeviceOpen() FAILED\n", m_className);
    return result;
}

bool IKXDeviceImpl_Capture::RestartIfFormatChanged() {
    const std::lock_guard lock(m_deviceLock);
    if (!m_apCurrentDevice) return true;
    const AVProps wanted = Device_InputFormat();
    const AVProps present = m_apCurrentDevice->GetFormat();
    if (!VidProps_IsSet(wanted.video) && !AudProps_IsValid(wanted.audio)) return true;
    if (IsSameFormat(wanted.video, present.video) && IsSameFormat(wanted.audio, present.audio)) return true;

    KX_LOG(kLogTrace, L"%s: OnChangeFormat() - FORMAT CHANGED\n", m_className);
    if (m_apCurrentDevice->GetState() == eMS_Closed) return true;
    // In place: a close would give the board back, for another application to take before the start.
    if (SUCCEEDED(Start(nullptr))) return true;
    KX_LOG(kLogTrace, L"###Err### %s: OnChangeFormat() - DeviceOpen() FAILED\n", m_className);
    return false;
}

HRESULT IKXDeviceImpl_Capture::PassPropertyOn(std::wstring_view _name, std::wstring_view _value) {
    const std::lock_guard lock(m_deviceLock);
    if (!m_apCurrentDevice) return S_OK;
    // A host can reach the device's audio switch by its name too. The selection must tell the truth about it.
    if (_name == kAudioEnabledProperty) m_audioEnabled = _value == L"true";

    const HRESULT result = m_apCurrentDevice->Capture_OnPropsSet(_name, _value);
    if (SUCCEEDED(result)) return S_OK;
    KX_LOG(kLogTrace, L"###Err### %s: OnSetMProps() - Capture_OnPropsSet(%ws,%ws) FAILED\n", m_className,
           std::wstring(_name).c_str(), std::wstring(_value).c_str());
    return result;
}

HRESULT IKXDeviceImpl_Capture::DescribeVideoDevice(int _index, BSTR* _name, int* _busy) {
    if (!m_devices.IsValidPosition(_index)) return kBadIndex;
    const std::lock_guard lock(m_deviceLock);
    MCaptureBase* device = m_devices.GetValueAt(_index).Get();
    if (_busy) *_busy = device == m_apCurrentDevice.Get() ? kBusyHere : int{device->IsBusy()};
    CopyOut(m_devices.GetKeyAt(_index), _name);
    KX_LOG(kLogTrace, L"VIDEO Idx:%d Name:%ws", _index, m_devices.GetKeyAt(_index).c_str());
    return S_OK;
}

// Takes no device lock, so that a host can ask while a device starts or stops.
HRESULT IKXDeviceImpl_Capture::DescribeSelection(int _type, int* _index, BSTR* _name) const {
    const CComPtr<MCaptureBase> device = m_apCurrentDevice.GetAddRef();
    if (!device) {
        if (_index) *_index = -1;
        if (_name) *_name = nullptr;
    } else if (_type == eMDT_Selection) {
        const XMLParse::XMLNodePtr selection = XMLParse::CreateNode(L"device");
        selection->SetAttribute(kVideoKey, m_devices.GetKeyAt(PositionOf(*device)));
        selection->SetAttribute(kAudioEnabledKey, IsAudioEnabled());
        CopyOut(selection->GetXML(), _name);
    } else if (_type == eMDT_Audio) {
        const eMAudioSource source = IsAudioEnabled() ? eMAS_FromVideo : eMAS_NoAudio;
        if (_index) *_index = source;
        CopyOut(kAudioSources[source], _name);
    } else {
        const int position = PositionOf(*device);
        if (_index) *_index = position;
        CopyOut(m_devices.GetKeyAt(position), _name);
    }
    return S_OK;
}

int IKXDeviceImpl_Capture::PositionOf(const MCaptureBase& _device) const {
    int position = m_devices.GetSize() - 1;
    while (position >= 0 && m_devices.GetValueAt(position).Get() != &_device) --position;
    if (!KX_ASSERT_TEXT(position >= 0, "nIdx >= 0")) Throw(E_UNEXPECTED);
    return position;
}

HRESULT IKXDeviceImpl_Capture::SelectAudio(int _index) {
    if (_index >= kAudioSourceCount) return kBadIndex;
    EnableAudio(_index == eMAS_FromVideo);
    return S_OK;
}

HRESULT IKXDeviceImpl_Capture::SelectVideo(int _index, std::wstring_view _properties) {
    if (!m_devices.IsValidPosition(_index)) return kBadIndex;
    Device_Props()->SetAttributesFromText(_properties);

    const CAutoObj<MCaptureBase>& device = m_devices.GetValueAt(_index);
    const wchar_t* name = m_devices.GetKeyAt(_index).c_str();
    if (device.Get() == m_apCurrentDevice.Get()) {
        KX_LOG(kLogTrace, L"%s: DeviceSet(%ws) - SAME DEVICE\n", m_className, name);
        return S_FALSE;
    }
    if (device->IsBusy()) {
        KX_LOG(kLogTrace, L"WARNING !!! %s: DeviceSet(%ws) - DEVICE BUSY\n", m_className, name);
        return kDeviceBusy;
    }

    const eMState formerState = m_apCurrentDevice ? m_apCurrentDevice->GetState() : eMS_Closed;
    if (formerState != eMS_Closed) Close();
    const HRESULT opened = device->Capture_Open(Device_Props());
    if (FAILED(opened)) {
        KX_LOG(kLogTrace, L"###Err### %s: DeviceSet(%ws) - Capture_Open() FAILED hr=%08X\n", m_className, name, opened);
        return opened;
    }
    m_apCurrentDevice = device;
    EnableAudio(true);
    KX_LOG(kLogTrace, L"%s: DeviceSet(%ws) - Capture_Open() = %08X\n", m_className, name, opened);
    if (formerState != eMS_Started) return S_OK;

    const HRESULT started = Open(nullptr, nullptr, true);
    if (FAILED(started)) KX_LOG(kLogTrace, L"###Err### %s: DeviceSet(%ws) - DeviceOpen() FAILED\n", m_className, name);
    return started;
}

HRESULT IKXDeviceImpl_Capture::Open(const wchar_t* _configuration, const wchar_t* _properties, bool _audioByDefault) {
    KX_LOG(kLogTrace, L"(%ws, %ws)", _configuration, _properties);
    const XMLParse::XMLNodePtr config = XMLParse::CreateNode(L"config");
    config->SetAttributesFromText(View(_configuration), XMLParse::Merge::ReplaceExisting, XMLParse::Names::Paths);

    const auto name = config->GetAttribute<std::wstring>(kVideoKey);
    if (name.empty()) {
        Device_Props()->SetAttributesFromText(View(_properties));
    } else if (const int index = m_devices.FindKey(name); index < 0) {
        KX_LOG(kLogTrace, L"%s: DeviceOpen(%ws) - DEVICE '%ws' NOT FOUND\n", m_className, _configuration, name.c_str());
        return E_INVALIDARG;
    } else if (const HRESULT result = DeviceSet(eMDT_Video, index, CComBSTR(_properties).Get()); FAILED(result)) {
        KX_LOG(kLogTrace, L"%s: DeviceOpen(%ws) - DeviceSet() FAILED hr=%08X\n", m_className, _configuration, result);
        return result;
    }

    if (!m_apCurrentDevice) {
        KX_LOG(kLogTrace, L"###Err### %s: DeviceOpen(%ws) - m_apCurrentDevice = NULL\n", m_className, _configuration);
        return kNoCurrentDevice;
    }
    EnableAudio(config->GetAttribute<bool>(kAudioEnabledKey, _audioByDefault));
    return Start(_configuration);
}

HRESULT IKXDeviceImpl_Capture::Start(const wchar_t* _configuration) {
    AVProps wanted = Device_InputFormat();
    if (!m_audioEnabled) wanted.audio.channels = kAudioDisabled;

    const HRESULT result = m_apCurrentDevice->Capture_Start(wanted, this);
    const wchar_t* name = m_apCurrentDevice->GetName().c_str();
    if (FAILED(result)) {
        KX_LOG(kLogTrace, L"###Err### %s: DeviceOpen(%ws) - m_apCurrentDevice(%ws)->Capture_Start() FAILED hr=%08X\n",
               m_className, _configuration, name, result);
        return kNoCurrentDevice;
    }
    KX_LOG(kLogTrace, L"%s: DeviceOpen(%ws) - m_apCurrentDevice(%ws)->Capture_Start()=%08X\n", m_className,
           _configuration, name, result);
    return S_OK;
}

HRESULT IKXDeviceImpl_Capture::Close() {
    if (!m_apCurrentDevice) return S_FALSE;
    const HRESULT result = m_apCurrentDevice->Capture_Close();
    KX_LOG(kLogTrace, L"%s: DeviceClose() - m_apCurrentDevice(%ws)->Capture_Close()=%08X\n", m_className,
           m_apCurrentDevice->GetName().c_str(), result);
    return result;
}

// The device has a switch of its own, which outlasts a close. The two only ever change together.
void IKXDeviceImpl_Capture::EnableAudio(bool _enable) {
    m_audioEnabled = _enable;
    if (m_apCurrentDevice) m_apCurrentDevice->Capture_OnPropsSet(kAudioEnabledProperty, _enable ? L"true" : L"false");
}

}  // namespace kx
