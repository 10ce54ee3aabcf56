#include "support/sim_runtime.h"

#include <kestrix/props.h>

#include "base/library.h"
#include "com/bstr.h"
#include "com/error.h"

namespace kx::test {

SimRuntime::SimRuntime() {
    // Never freed: frames may outlive this object.
    const HMODULE module = LoadLibraryW(L"Quintara.Runtime.dll");
    sim::RuntimeControlGetter getControl = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    if (!FindExport(module, sim::kRuntimeControlEntry, getControl) ||
        !FindExport(module, "DllGetClassObject", getClassObject)) {
        Throw(kFileNotFound);
    }
    // A plain pointer that is not released here; it stays usable because the module is never
    // unloaded.
    m_control = getControl();
    // Reset before the factory is made as well, so that what an earlier test set up does not meet
    // this creation.
    m_control->Reset();

    CComPtr<IClassFactory> classFactory;
    ThrowIfFailed(getClassObject(CLSID_KXRuntime, IID_IClassFactory, classFactory.PutVoid()));
    ThrowIfFailed(classFactory->CreateInstance(nullptr, __uuidof(IKXFactory), m_factory.PutVoid()));
    m_control->Reset();  // that creation is not the test's
}

void SimRuntime::FailAlways(RuntimeCall _call, HRESULT _result) const {
    m_control->Fail(_call, _result, sim::kEveryTime, 0);
}

void SimRuntime::FailNth(RuntimeCall _call, int _nth, HRESULT _result) const {
    // The last two arguments are how many calls fail and how many pass first. For _nth = 3 two
    // calls pass and the third fails; FailOnce passes 1, so that none is let through.
    m_control->Fail(_call, _result, 1, _nth - 1);
}

void SimRuntime::StopFailing(RuntimeCall _call) const {
    // No calls left to fail, which ends a FailAlways too.
    m_control->Fail(_call, S_OK, 0, 0);
}

std::wstring SimRuntime::LastCreateOptions() const {
    CComBSTR options;
    ThrowIfFailed(m_control->LastCreateOptions(options.Put()));
    return options.Str();
}

void SimRuntime::SetGlobal(const wchar_t* _name, const wchar_t* _value) const {
    ThrowIfFailed(Need<IKXProps>(Factory())->PropsSet(CComBSTR(_name).Get(), CComBSTR(_value).Get()));
}

std::wstring SimRuntime::Global(const wchar_t* _name) const {
    CComBSTR value;
    ThrowIfFailed(Need<IKXProps>(Factory())->PropsGet(CComBSTR(_name).Get(), value.Put()));
    return value.Str();
}

void SimRuntime::KeepConfig(const wchar_t* _key, const wchar_t* _text, HRESULT _answer) const {
    ThrowIfFailed(m_control->KeepConfig(_key, _text, _answer));
}

std::wstring SimRuntime::Config(const wchar_t* _key) const {
    CComBSTR text;
    // The result is not checked, as KeepConfig lets a test choose the service's answer, a failure
    // included.
    Need<IKXConfig>(Factory())->ConfigGet(CComBSTR(_key).Get(), text.Put());
    return text.Str();
}

CComPtr<IKXFrame> SimRuntime::MakeFrame(const AVProps& _props) const {
    CComPtr<IUnknown> frame;
    ThrowIfFailed(m_factory->FrameCreate(&_props, 0, 0, 0, frame.Put(), nullptr));
    // FrameCreate hands out a plain IUnknown, so the frame interface is asked for separately.
    return Need<IKXFrame>(frame.Get());
}

CComPtr<IKXFrame> SimRuntime::MakeFrame(eMVideoFormat _format, uint32_t _fourCC) const {
    return MakeFrame(VidProps{.videoFormat = static_cast<unsigned int>(_format), .fourCC = _fourCC});
}

CComPtr<IKXFrame> SimRuntime::MakeEventFrame(const wchar_t* _name, const wchar_t* _parameter) const {
    CComPtr<IKXFrame> frame = MakeFrame();
    ThrowIfFailed(m_control->SetEvent(frame.Get(), _name, _parameter));
    return frame;
}

void SimRuntime::MakeForeign(IKXFrame* _frame) const {
    // Any number but our own will do: process 1000 marks the frame with 1004.
    ThrowIfFailed(m_control->SetProcessId(_frame, GetCurrentProcessId() + 4));
}

void SimRuntime::Attach(IKXFrame* _frame, const wchar_t* _name, IUnknown* _object) const {
    ThrowIfFailed(m_control->Attach(_frame, _name, _object));
}

void SimRuntime::AttachStream(IKXFrame* _frame, const wchar_t* _name, unsigned int _kind, unsigned int _payloadBytes,
                              const wchar_t* _tag) const {
    ThrowIfFailed(m_control->AttachStream(_frame, _name, _kind, _payloadBytes, _tag));
}

}  // namespace kx::test
