/*
 * Gets the factory straight from the runtime's DLL, without the registry. KXFactory_LoadFromDll
 * takes the module from the cache or has it searched for, then goes through the DLL's exported
 * class object function as COM would. Only a module that was found is cached, so a DLL put in
 * place later is picked up by the next call.
 */
#include "runtime/loader.h"

#include "base/library.h"
#include "base/lock.h"
#include "base/path.h"
#include "base/text.h"
#include "com/module_lock.h"

namespace kx {
namespace {

constexpr std::wstring_view kRuntimeFile = L"quintara.runtime.dll";
constexpr std::wstring_view kVendorPrefix = L"Quintara.";

// Only one DLL is ever looked for, so the cache has one entry.
struct ModuleCache {
    // Held during the whole search, so threads that arrive together wait for one result.
    CriticalSection lock;
    HMODULE runtime = nullptr;
};

ModuleCache g_cache;

// A damaged DLL must not put a message box on the screen of a machine that nobody watches.
class QuietErrors {
public:
    QuietErrors() noexcept = default;
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    ~QuietErrors() { SetErrorMode(m_previous); }

private:
    // The initialiser both switches the mode and keeps the old one for the destructor. The mode
    // belongs to the whole process, so an object of this class should live briefly.
    UINT m_previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
};

// A search pattern can match this module's own file, which is then answered with the handle it
// already has.
HMODULE Load(const std::wstring& _path, std::wstring_view _ownPath) noexcept {
    return EqualsNoCase(_path, _ownPath) ? ThisModule() : Path_LoadLibrary(_path);
}

HMODULE FindRuntime() {
    const std::wstring ownPath = Path_OfModule(ThisModule());
    const QuietErrors quiet;
    if (const HMODULE module = Load(Path_Combine(ownPath, kRuntimeFile), ownPath)) return module;

    // The file's name may carry a version.
    const std::wstring pattern = Path_AddWildcard(kRuntimeFile);
    std::vector<std::wstring> files = Path_ListFiles(Path_Combine(ownPath, pattern));
    // The prefixed name is tried only when the first pattern lists no file at all, not when its
    // files fail to load.
    if (files.empty()) files = Path_ListFiles(Path_Combine(ownPath, Path_AddPrefix(pattern, kVendorPrefix)));
    // The first file that loads wins, in the order of the list.
    for (const std::wstring& file : files) {
        if (const HMODULE module = Load(file, ownPath)) return module;
    }
    return nullptr;
}

HMODULE RuntimeModule() {
    const std::lock_guard lock(g_cache.lock);
    if (!g_cache.runtime) g_cache.runtime = FindRuntime();
    return g_cache.runtime;
}

}  // namespace

// Repeats the three steps of FindRuntime, so a change to the search there must be made here too.
std::wstring KXFactory_DllPlaces() {
    const std::wstring ownPath = Path_OfModule(ThisModule());
    const std::wstring pattern = Path_AddWildcard(kRuntimeFile);
    return Path_Combine(ownPath, kRuntimeFile) + L", " + Path_Combine(ownPath, pattern) + L" or " +
           Path_Combine(ownPath, Path_AddPrefix(pattern, kVendorPrefix));
}

HRESULT KXFactory_LoadFromDll(REFCLSID _class, CComPtr<IKXFactory>& _factory) {
    const HMODULE module = RuntimeModule();
    if (!module) return kFileNotFound;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    if (!FindExport(module, "DllGetClassObject", getClassObject)) return kEntryPointNotFound;

    CComPtr<IClassFactory> classFactory;
    const HRESULT result = getClassObject(_class, IID_IClassFactory, classFactory.PutVoid());
    // _factory is first touched here, so it keeps its value when an earlier step fails.
    return FAILED(result) ? result : classFactory->CreateInstance(nullptr, __uuidof(IKXFactory), _factory.PutVoid());
}

}  // namespace kx
