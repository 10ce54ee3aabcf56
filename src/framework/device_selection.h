// IKXDevice for a capture object: which device of the map is current, and opening, starting and closing it. Any thread
// may call it.
//
// The device lock orders all that reaches a device. A close waits for the device's thread under it, so nothing that
// this thread calls may take it.
#pragma once

#include <kestrix/device.h>
#include <kestrix/object.h>

#include <atomic>
#include <string>
#include <string_view>

#include "base/lock.h"
#include "framework/device_object.h"

namespace kx {

class IKXDeviceImpl_Capture : public IKXDevice, public IMCallback, protected MFrameCallback {
public:
    STDMETHODIMP DeviceGetCount(int _type, int* _count) noexcept override;
    STDMETHODIMP DeviceGetByIndex(int _type, int _index, BSTR* _name, int* _busy) noexcept override;
    STDMETHODIMP DeviceSet(int _type, int _index, BSTR _properties) noexcept override;
    STDMETHODIMP DeviceGet(int _type, int* _index, BSTR* _name) noexcept override;
    STDMETHODIMP DeviceReserved7() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP DeviceOpen(BSTR _configuration, BSTR _properties) noexcept override;
    STDMETHODIMP DeviceClose() noexcept override;
    STDMETHODIMP DeviceReserved10() noexcept override { return E_NOTIMPL; }

    // A capture object takes neither events nor frames.
    STDMETHODIMP OnEvent(LONGLONG, BSTR, BSTR, BSTR, IUnknown*) noexcept override { return RefuseCallback(); }
    STDMETHODIMP OnFrame(LONGLONG, BSTR, IUnknown*) noexcept override { return RefuseCallback(); }

protected:
    // The name is for the log, and must outlive the object.
    explicit IKXDeviceImpl_Capture(const wchar_t* _className) noexcept : m_className(_className) {}
    ~IKXDeviceImpl_Capture() = default;

    // The root of the object's property tree, and the format to start a device with.
    virtual const XMLParse::XMLNodePtr& Device_Props() const noexcept = 0;
    virtual AVProps Device_InputFormat() const noexcept = 0;

    // Once, before the object is handed out. Selects the first device that opens, if any does.
    void SetDevices(DeviceMap<MCaptureBase> _devices);
    // Closes the current device and lets go of all, so that no device's thread outlives the call.
    void ReleaseDevices() noexcept;

    // These keep the host's choice of audio.
    HRESULT StartOnDemand();
    bool RestartIfFormatChanged();

    HRESULT PassPropertyOn(std::wstring_view _name, std::wstring_view _value);

    bool IsAudioEnabled() const noexcept { return m_audioEnabled; }

    const wchar_t* const m_className;
    CriticalSection m_deviceLock;
    // Stays current after it is closed. Replaced only under the device lock.
    CAutoObj<MCaptureBase> m_apCurrentDevice;

private:
    HRESULT RefuseCallback() const noexcept { return m_apCurrentDevice ? E_NOTIMPL : S_FALSE; }
    HRESULT DescribeVideoDevice(int _index, BSTR* _name, int* _busy);
    HRESULT DescribeSelection(int _type, int* _index, BSTR* _name) const;
    int PositionOf(const MCaptureBase& _device) const;

    // These need the device lock.
    HRESULT SelectAudio(int _index);
    HRESULT SelectVideo(int _index, std::wstring_view _properties);
    HRESULT Open(const wchar_t* _configuration, const wchar_t* _properties, bool _audioByDefault);
    HRESULT Start(const wchar_t* _configuration);
    HRESULT Close();
    void EnableAudio(bool _enable);

    DeviceMap<MCaptureBase> m_devices;  // never changes while a host has the object
    std::atomic<bool> m_audioEnabled = true;
};

}  // namespace kx
