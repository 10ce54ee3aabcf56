#include "host.h"

#include <kestrix/results.h>

#include <cstdio>
#include <stdexcept>

namespace {

// What a host most often meets, in words.
const char* Meaning(HRESULT _result) {
    switch (_result) {
    case kx::kChannelBusy: return ": the channel, or another of those that a 4K or 8K picture needs, is in use";
    case kx::kFormatNotUsable: return ": the board cannot play this format";
    case kx::kNoDevice: return ": no board was found";
    default: return "";
    }
}

}  // namespace

HRESULT Check(HRESULT _result, const char* _what) {
    if (SUCCEEDED(_result)) return _result;
    char message[256];
    std::snprintf(message, sizeof(message), "%s failed with 0x%08lX%s", _what, _result, Meaning(_result));
    throw std::runtime_error(message);
}

ComPtr<IUnknown> CreateObject(REFCLSID _clsid, const wchar_t* _dll) {
    ComPtr<IClassFactory> factory;
    if (HMODULE dll = LoadLibraryExW(_dll, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        void* entry = reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject"));
        Check(reinterpret_cast<LPFNGETCLASSOBJECT>(entry)(_clsid, IID_PPV_ARGS(&factory)), "DllGetClassObject");
    } else {
        Check(CoGetClassObject(_clsid, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), "CoGetClassObject");
    }
    ComPtr<IUnknown> object;
    Check(factory->CreateInstance(nullptr, IID_PPV_ARGS(&object)), "CreateInstance");
    return object;
}
