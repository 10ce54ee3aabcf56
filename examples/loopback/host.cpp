/*
 * Turns failed COM results into exceptions, and makes objects through their class factories.
 * CreateObject hands the results of its COM calls to Check, which throws on a failure with the
 * step's name, the code and, where Meaning knows the code, an explanation. Whoever gets a value
 * back can therefore go on without testing for failure.
 */
#include "host.h"

#include <kestrix/results.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The module's results, in words.
const char* Meaning(HRESULT _result) {
    // Null stands for a code that has no words here; Check then gives the number alone.
    switch (_result) {
    case kx::kWrongState: return "kWrongState: the object is not in a state for this call";
    case kx::kFormatNotAccepted: return "kFormatNotAccepted: the format is refused, and the former one stays";
    case kx::kFormatNotUsable:
        return "kFormatNotUsable: the board cannot play this format on this channel, or is locked to another";
    case kx::kNoDevice: return "kNoDevice: no board was found";
    case kx::kFileNotFound: return "kFileNotFound: a file that the module needs is missing";
    case kx::kEntryPointNotFound: return "kEntryPointNotFound: a library lacks a function that the module needs";
    case kx::kDeviceBusy:
        return "kDeviceBusy: someone else holds the channel, or another start or stop keeps the board too long";
    case kx::kNotFound: return "kNotFound: there is no such reader";
    case kx::kBadIndex: return "kBadIndex: there is no such channel, property or option";
    case kx::kTimeout: return "kTimeout: no frame came in time, as when there is no signal";
    case kx::kWrongThread: return "kWrongThread: a thread was asked to wait for itself";
    case kx::kChannelBusy:
        return "kChannelBusy: the channel, or another that the picture, the key or the HDMI output needs, is in use";
    case kx::kNoCurrentDevice: return "kNoCurrentDevice: no channel is selected, or it did not start";
    case CO_E_CLASS_CREATE_FAILED: return "CO_E_CLASS_CREATE_FAILED: the runtime is needed and missing";
    case E_ABORT: return "E_ABORT: the reader was closed, or the object released, meanwhile";
    default: return nullptr;
    }
}

}  // namespace

// A success code comes back unchanged, so a caller can still tell S_OK from another success, as
// Play does before it moves to the next frame.
HRESULT Check(HRESULT _result, const char* _what) {
    if (SUCCEEDED(_result)) return _result;
    char message[256];
    const char* meaning = Meaning(_result);
    // snprintf cuts the text to 255 characters, and runtime_error keeps its own copy, so the
    // buffer may end with this call.
    std::snprintf(message, sizeof(message), "%s failed with 0x%08lX%s%s", _what, _result, meaning ? ": " : "",
                  meaning ? meaning : "");
    throw std::runtime_error(message);
}

ComPtr<IUnknown> CreateObject(REFCLSID _clsid, const wchar_t* _dll) {
    ComPtr<IClassFactory> factory;
    // The handle is not freed here, so the DLL stays loaded for the objects whose code lies in it.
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
