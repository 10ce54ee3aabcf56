// The DLL's entry points. It has no DllCanUnloadNow, so COM keeps it loaded, as the module's own loader does.
#include "sim/runtime/factory.h"
#include "sim/runtime/frame.h"
#include "sim/runtime/globals.h"
#include "sim/runtime/stream.h"

namespace kx::sim {
namespace {

// Holds no state, so DllGetClassObject can make a fresh one for each request.
class ClassFactory : public IClassFactory, public CComObjectRoot {
public:
    using Interfaces = InterfaceMap<IClassFactory>;

    // The caller's pointer is cleared first, so that a refusal leaves it null. An outer object is
    // refused, as aggregation is not supported; otherwise each call makes a new Factory, and the
    // reference that the caller gets is the one that QueryInterface adds.
    STDMETHODIMP CreateInstance(IUnknown* _outer, REFIID _iid, void** _object) noexcept override {
        return Answer(RuntimeCall::CreateFactory, [&] {
            Required(_object) = nullptr;
            return _outer ? CLASS_E_NOAGGREGATION : MakeObject<Factory>()->QueryInterface(_iid, _object);
        });
    }

    // Nothing is counted, because without DllCanUnloadNow nothing would ask for the count.
    STDMETHODIMP LockServer(BOOL) noexcept override { return S_OK; }
};

// Has no data of its own: it works on the process-wide Calls and Globals and on the frame that it
// is handed, so its users share one state.
class Control final : public IRuntimeControl {
public:
    // Objects that are still alive are not destroyed, and stay in the alive counts. Calls is reset
    // before the lock is taken, which guards Globals only.
    void Reset() override {
        Calls::Instance().Reset();
        Globals& globals = Globals::Instance();
        const std::lock_guard lock(globals.lock);
        globals.props.clear();
        globals.values = {};
        globals.config.clear();
        globals.lastCreateOptions.clear();
    }

    void Fail(RuntimeCall _call, HRESULT _result, int _times, int _after) override {
        Calls::Instance().Fail(_call, _result, _times, _after);
    }

    void SetHidden(REFIID _iid, bool _hidden) override { Calls::Instance().SetHidden(_iid, _hidden); }

    int CallCount(RuntimeCall _call) override { return Calls::Instance().Count(_call); }
    int FramesAlive() override { return AliveCount<Frame>::Get(); }
    int FactoriesAlive() override { return AliveCount<Factory>::Get(); }

    HRESULT LastCreateOptions(BSTR* _options) override {
        return ComBoundary([&] {
            Globals& globals = Globals::Instance();
            const std::lock_guard lock(globals.lock);
            CopyOut(globals.lastCreateOptions, _options);
        });
    }

    HRESULT KeepConfig(const wchar_t* _key, const wchar_t* _text, HRESULT _answer) override {
        return ComBoundary([&] {
            Globals& globals = Globals::Instance();
            const std::lock_guard lock(globals.lock);
            // A key that is kept again replaces its earlier text and answer.
            globals.config[_key] = {_text, _answer};
        });
    }

    HRESULT SetEvent(IUnknown* _frame, const wchar_t* _name, const wchar_t* _parameter) override {
        return ComBoundary([&] { Frame::From(_frame).SetEvent({_name, _parameter}); });
    }

    HRESULT SetProcessId(IUnknown* _frame, DWORD _processId) override {
        return ComBoundary([&] { Frame::From(_frame).SetProcessId(_processId); });
    }

    HRESULT Attach(IUnknown* _frame, const wchar_t* _name, IUnknown* _object) override {
        return ComBoundary([&] { Frame::From(_frame).Attach({_name, _object}); });
    }

    HRESULT AttachStream(IUnknown* _frame, const wchar_t* _name, unsigned int _kind, unsigned int _payloadBytes,
                         const wchar_t* _tag) override {
        return ComBoundary([&] {
            Frame::From(_frame).Attach({_name, MakeObject<Stream>(_kind, _payloadBytes, _tag)});
        });
    }
};

}  // namespace
}  // namespace kx::sim

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the system's header declares it
STDAPI DllGetClassObject(REFCLSID _class, REFIID _iid, void** _object) {
    // The pointer is cleared before the class is checked, so an unknown class leaves null beside
    // CLASS_E_CLASSNOTAVAILABLE.
    return kx::ComBoundary([&] {
        kx::sim::Required(_object) = nullptr;
        if (_class != CLSID_KXRuntime) return CLASS_E_CLASSNOTAVAILABLE;
        return kx::MakeObject<kx::sim::ClassFactory>()->QueryInterface(_iid, _object);
    });
}

// Built on the first call and owned by the DLL, so the caller must not delete it. C linkage keeps
// the name free of C++ decoration.
extern "C" kx::sim::IRuntimeControl* GetRuntimeControl() {
    static kx::sim::Control control;
    return &control;
}
