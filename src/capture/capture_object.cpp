/*
 * Prepares the capture object in two steps, defaults in the constructor and then settings and
 * devices in FinalConstruct, both working on the node from GetXMLProps.
 */
#include "capture/capture_object.h"

#include "aja/object_settings.h"
#include "capture/capture_device.h"
#include "capture/capture_settings.h"

namespace kx {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Quintara\\Kestrix\\ZERove\\AJA2";

}  // namespace

CCoKXCaptureAJA2::CCoKXCaptureAJA2()
    : KXDeviceBase_Capture(L"CCoKXCaptureAJA2"), IKXObjectImpl(static_cast<IKXDevice&>(*this), GetXMLProps()) {
    XMLParse::XMLNodeImpl& root = *GetXMLProps();
    // These defaults belong here, ahead of FinalConstruct, because LoadSettings there works on the
    // same node.
    root.SetAttribute(kCaptureCcProperty, false);
    root.SetAttribute(kCaptureVancProperty, false);
    root.SetAttribute(kCaptureHancProperty, false);
    root.SetAttribute(kMultiFormatProperty, true);
    root.SetAttribute(kIpConfigProperty, L"");
    root.SetAttribute(kFullCloseProperty, true);
}

HRESULT CCoKXCaptureAJA2::FinalConstruct() {
    ThrowIfFailed(CreateFreeThreadedMarshaler());
    LoadSettings(*GetXMLProps(), kSettingsKey);
    // Each device is constructed with this node, so the settings are loaded into it first.
    DeviceMap<MCaptureBase> devices = MCaptureAJA2::EnumDevicesXML(GetXMLProps());
    if (devices.GetSize() == 0) return kNoDevice;
    SetDevices(std::move(devices));
    return S_OK;
}

}  // namespace kx
