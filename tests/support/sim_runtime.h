// A test's hold on the stand-in runtime, the same one that the code under test finds beside it. Making one resets the
// stand-in. What goes wrong here is thrown. Any thread may call it.
//
//     SimRuntime runtime;
//     const auto frame = runtime.MakeFrame(eMVF_HD1080_50i, kFourCC_HDYC);
//     runtime.FailOnce(RuntimeCall::FrameConvert, E_OUTOFMEMORY);
//
// The helpers here and in support/frames.h make ordinary calls, which are counted and can fail like any other.
#pragma once

#include <string>

#include "com/ptr.h"
#include "sim/runtime/control.h"
#include "support/frames.h"

namespace kx::test {

using sim::RuntimeCall;

class SimRuntime {
public:
    SimRuntime();

    sim::IRuntimeControl& Control() const { return *m_control; }
    // The test's own factory. It shares all global values with that of the code under test.
    IKXFactory* Factory() const { return m_factory.Get(); }

    void FailAlways(RuntimeCall _call, HRESULT _result = E_FAIL) const;
    void FailOnce(RuntimeCall _call, HRESULT _result = E_FAIL) const { FailNth(_call, 1, _result); }
    // Counted from now on, from 1.
    void FailNth(RuntimeCall _call, int _nth, HRESULT _result = E_FAIL) const;
    void StopFailing(RuntimeCall _call) const;

    template <class Interface>
    void Hide(bool _hidden = true) const {
        m_control->SetHidden(__uuidof(Interface), _hidden);
    }

    int CallCount(RuntimeCall _call) const { return m_control->CallCount(_call); }
    int FramesAlive() const { return m_control->FramesAlive(); }
    // Not counting the test's own.
    int FactoriesAlive() const { return m_control->FactoriesAlive() - 1; }
    std::wstring LastCreateOptions() const;

    void SetGlobal(const wchar_t* _name, const wchar_t* _value) const;
    // Empty when it is not set.
    std::wstring Global(const wchar_t* _name) const;

    // The configuration service keeps nothing until this, or IKXConfig::ConfigSet, tells it to.
    void KeepConfig(const wchar_t* _key, const wchar_t* _text, HRESULT _answer = S_OK) const;
    std::wstring Config(const wchar_t* _key) const;

    // A black picture, completed from the format table, with no audio samples yet and an all-zero time. Empty
    // properties give a frame without a picture, and so does a GPU format.
    CComPtr<IKXFrame> MakeFrame(const AVProps& _props = {}) const;
    CComPtr<IKXFrame> MakeFrame(const VidProps& _video) const { return MakeFrame(AVProps{.video = _video}); }
    CComPtr<IKXFrame> MakeFrame(eMVideoFormat _format, uint32_t _fourCC = 0) const;
    CComPtr<IKXFrame> MakeEventFrame(const wchar_t* _name = L"event", const wchar_t* _parameter = L"") const;

    // From now on the frame says that another process made it. Its copies are this process's.
    void MakeForeign(IKXFrame* _frame) const;
    void Attach(IKXFrame* _frame, const wchar_t* _name, IUnknown* _object) const;
    void AttachStream(IKXFrame* _frame, const wchar_t* _name, unsigned int _kind, unsigned int _payloadBytes,
                      const wchar_t* _tag = nullptr) const;

private:
    sim::IRuntimeControl* m_control = nullptr;
    CComPtr<IKXFactory> m_factory;
};

}  // namespace kx::test
