/*
 * Makes the runtime's factory once, keeps it in a global pointer and sends the global properties
 * through it. Creation asks COM first, with the host's manifest active where there is one, and
 * then the DLL loader. A failure is not remembered, so the next call that needs the factory
 * searches again, but the log hears of it once until KXFactory_Close. That call gives back the one
 * reference held here, so pointers from KXFactory_Get must no longer be in use by then.
 */
#include "runtime/factory.h"

#include <kestrix/object.h>
#include <kestrix/props.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/lock.h"
#include "base/numbers.h"
#include "base/path.h"
#include "base/text.h"
#include "com/error.h"
#include "com/ptr.h"
#include "log/log.h"
#include "runtime/loader.h"

namespace kx {
namespace {

// Holds one reference. It is no owning type, because the runtime must not be called while this DLL is unloaded.
std::atomic<IKXFactory*> g_factory;
// Guards making and closing the factory. Once there is a factory, KXFactory_Get reads the pointer
// without it.
CriticalSection g_factoryLock;

// Keeps a manifest active on this thread, if the file exists and is sound.
class ActCtxScope {
public:
    explicit ActCtxScope(const std::wstring& _manifest) noexcept {
        if (GetFileAttributesW(_manifest.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        const ACTCTXW request{.cbSize = sizeof request, .lpSource = _manifest.c_str()};
        m_context = CreateActCtxW(&request);
        // m_active becomes true only when both calls succeed, so the destructor undoes exactly
        // what was done.
        m_active = m_context != INVALID_HANDLE_VALUE && ActivateActCtx(m_context, &m_cookie);
    }
    ActCtxScope(const ActCtxScope&) = delete;
    ActCtxScope& operator=(const ActCtxScope&) = delete;
    // The context must leave the thread's activation stack before its handle is released.
    ~ActCtxScope() {
        if (m_active) DeactivateActCtx(0, m_cookie);
        if (m_context != INVALID_HANDLE_VALUE) ReleaseActCtx(m_context);
    }

private:
    HANDLE m_context = INVALID_HANDLE_VALUE;
    ULONG_PTR m_cookie = 0;
    bool m_active = false;
};

// Told once for each time that the module is used, since every call that needs the runtime looks for it again.
std::atomic<bool> g_toldMissing;

// The exchange lets one caller through, however many threads fail at once. A GUID in text takes 38
// characters and a terminating zero, so 40 are enough.
void TellMissing(HRESULT _created, const std::wstring& _manifest, HRESULT _loaded) {
    if (g_toldMissing.exchange(true)) return;
    const bool hasManifest = GetFileAttributesW(_manifest.c_str()) != INVALID_FILE_ATTRIBUTES;
    wchar_t runtimeClass[40] = {};
    StringFromGUID2(CLSID_KXRuntime, runtimeClass, static_cast<int>(std::size(runtimeClass)));
    KX_LOG(kLogError,
           L"###Err### RUNTIME NOT FOUND: COM did not create %ws%ws%ws (hr=%08X), "
           L"and none was made from %ws (hr=%08X)",
           runtimeClass, hasManifest ? L" with the manifest " : L"", hasManifest ? _manifest.c_str() : L"", _created,
           KXFactory_DllPlaces().c_str(), _loaded);
}

CComPtr<IKXFactory> CreateFactory() {
    // A host that ships the runtime without registering it names it in a manifest beside its program.
    const std::wstring manifestPath = Path_OfModule(nullptr) + L".manifest";
    // Lives until the function returns, so the manifest also covers loading the DLL directly, not
    // just CoCreateInstance.
    const ActCtxScope manifest(manifestPath);
    CComPtr<IKXFactory> factory;
    const HRESULT created = CoCreateInstance(CLSID_KXRuntime, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                             __uuidof(IKXFactory), factory.PutVoid());
    if (FAILED(created)) {
        const HRESULT loaded = KXFactory_LoadFromDll(CLSID_KXRuntime, factory);
        if (!factory) TellMissing(created, manifestPath, loaded);
    }
    return factory;
}

// A missing runtime and a failed read both give an empty text, so callers cannot tell them apart.
CComBSTR GlobalText(std::wstring_view _name) {
    CComBSTR text;
    return SUCCEEDED(KXFactory_PropsGet(_name, text)) ? text : CComBSTR();
}

}  // namespace

// The pointer is tested again under the lock, because another thread may have made the factory
// while this one waited. Detach hands the reference over to g_factory, and KXFactory_Close adopts
// it from there.
IKXFactory* KXFactory_Get() noexcept {
    if (IKXFactory* factory = g_factory) return factory;
    const std::lock_guard lock(g_factoryLock);
    if (!g_factory) ComBoundary([] { g_factory = CreateFactory().Detach(); });
    return g_factory;
}

// The object is told to close while its reference is still held. Resetting g_toldMissing lets the
// next period of use report a missing runtime again.
void KXFactory_Close() noexcept {
    const std::lock_guard lock(g_factoryLock);
    const auto object = Query<IKXObject>(g_factory.load());
    if (object) object->ObjectClose();
    CComPtr<IKXFactory>::Adopt(g_factory.exchange(nullptr)).Release();
    g_toldMissing = false;
}

HRESULT KXFactory_PropsSet(std::wstring_view _name, std::wstring_view _value) {
    const auto props = Query<IKXProps>(KXFactory_Get());
    return props ? props->PropsSet(CComBSTR(_name).Get(), CComBSTR(_value).Get()) : E_POINTER;
}

HRESULT KXFactory_PropsGet(std::wstring_view _name, CComBSTR& _value) {
    const auto props = Query<IKXProps>(KXFactory_Get());
    return props ? props->PropsGet(CComBSTR(_name).Get(), _value.Put()) : E_POINTER;
}

CComBSTR KXFactory_IPConfigGet() {
    return GlobalText(L"aja.ip_config");
}

// A word that ParseBoolWord knows gives 1 or 0, and other text is read as a number. The clamp
// keeps large values from wrapping: "5000000000" gives 2147483647.
int KXFactory_GpuPipelineGet() {
    const CComBSTR text = GlobalText(L"gpu_pipeline");
    if (const auto word = ParseBoolWord(text.View())) return *word ? 1 : 0;
    return static_cast<int>(std::clamp<int64_t>(ParseInt64(Trim(text.View())).value, INT_MIN, INT_MAX));
}

}  // namespace kx
