// Passes what arrives on channel 2 out of channel 3. The first get and the first put start their channels.
#include <kestrix/device_aja2.h>
#include <kestrix/frame.h>
#include <kestrix/results.h>
#include <wrl/client.h>

#include <cstdio>
using Microsoft::WRL::ComPtr;

// Each step runs only while the former ones succeeded, so the line that is printed gives the code
// of the first failure. A failed open returns an empty pointer, which main tests in its loop
// condition. The index counts from 0 and the message from 1: index 1 prints as channel 2.
template <class Interface>
ComPtr<Interface> Open(REFCLSID _class, int _index) {
    ComPtr<IKXDevice> device;
    ComPtr<Interface> wanted;
    HRESULT result = CoCreateInstance(_class, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&device));
    if (SUCCEEDED(result)) result = device->DeviceSet(eMDT_Video, _index, nullptr);
    if (SUCCEEDED(result)) result = device.As(&wanted);
    if (FAILED(result)) std::printf("Channel %d cannot be opened: 0x%08lX\n", _index + 1, result);
    return wanted;
}

int main() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const auto input = Open<IKXSource_I>(__uuidof(KXCaptureAJA2), 1);
    const auto output = Open<IKXReceiver>(__uuidof(KXRendererAJA2), 2);
    for (int passed = 0; input && output;) {
        ComPtr<IKXFrame> frame;
        const HRESULT got = input->SourceFrameGet(&frame, -1, nullptr);
        if (got == kx::kTimeout) continue;  // no signal yet
        if (got != S_OK) {
            std::printf("Channel 2 gives no frame: 0x%08lX\n", got);
            break;
        }
        // Only a put that gives S_OK adds to the count, because && stops before ++passed
        // otherwise; the line appears at 30, 60, 90.
        if (output->ReceiverFramePut(frame.Get(), 0, nullptr) == S_OK && ++passed % 30 == 0) {
            std::printf("%d frames passed\n", passed);
            std::fflush(stdout);
        }
    }
    return 1;
}
