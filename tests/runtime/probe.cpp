// Looks for the runtime from whatever folder it is copied to. It ends with S_OK, or with the loader's answer.
#include "base/path.h"
#include "com/apartment.h"
#include "runtime/factory.h"
#include "runtime/loader.h"

int main() {
    const kx::MultithreadedApartment apartment;

    // The system itself would activate a manifest that is in place when the program starts.
    const std::wstring program = kx::Path_OfModule(nullptr);
    MoveFileW((program + L".late").c_str(), (program + L".manifest").c_str());

    kx::CComPtr<IKXFactory> factory;
    if (!kx::KXFactory_Get()) return kx::KXFactory_LoadFromDll(CLSID_KXRuntime, factory);

    HANDLE context = nullptr;
    GetCurrentActCtx(&context);
    return context ? E_UNEXPECTED : S_OK;
}
