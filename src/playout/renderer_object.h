// The COM class KXRendererAJA2: plays a host's frames on one output channel of an AJA board. Any thread may call it.
// A frame is dealt with on the thread that hands it in, which is held until the board has room for it.
#pragma once

#include "com/object.h"
#include "framework/format_impl.h"
#include "framework/props_impl.h"
#include "playout/renderer_device.h"

namespace kx {

class CCoKXRendererAJA2 : public CComObjectRoot,
                          public IMPropsImpl,
                          public IMFormatImpl,
                          public IKXDevice,
                          public IKXReceiver {
public:
    using Interfaces = InterfaceMap<IKXProps, IKXFormat, IKXReceiver, IKXDevice>;

    // kNoDevice when no board has a channel to offer.
    HRESULT FinalConstruct();

    STDMETHODIMP DeviceGetCount(int _type, int* _count) noexcept override;
    STDMETHODIMP DeviceGetByIndex(int _type, int _index, BSTR* _name, int* _busy) noexcept override;
    STDMETHODIMP DeviceSet(int _type, int _index, BSTR _properties) noexcept override;
    STDMETHODIMP DeviceGet(int _type, int* _index, BSTR* _name) noexcept override;
    STDMETHODIMP DeviceReserved7() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP DeviceOpen(BSTR _configuration, BSTR _properties) noexcept override;
    STDMETHODIMP DeviceClose() noexcept override;
    STDMETHODIMP DeviceReserved10() noexcept override { return E_NOTIMPL; }

    STDMETHODIMP ReceiverFramePut(IKXFrame* _frame, int _reserved, BSTR _hints) noexcept override;

protected:
    CCoKXRendererAJA2();
    ~CCoKXRendererAJA2() = default;

private:
    HRESULT OnSetMProps(std::wstring_view _name, std::wstring_view _value) override;

    // The frames decide the formats: those that a host sets are only kept for it.
    bool CheckAudioFormat(eMFormatType, const AudProps&) override { return false; }
    std::vector<AudProps> FillAudioFormats(eMFormatType) override { return {}; }

    HRESULT MediaReceive_I(IKXFrame* _frame);
    MRendererAJA2& CurrentDevice() const noexcept { return *m_devices.GetValueAt(m_current); }

    DeviceMap<MRendererAJA2> m_devices;  // never changes while a host has the object
    std::atomic<int> m_current = 0;
    // Shared by a put and exclusive for a selection, so that no frame starts a device that is no longer current.
    CSRWLock m_selectionLock;
};

}  // namespace kx
