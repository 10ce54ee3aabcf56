// What a test can do to the stand-in runtime that no host can do to the real one. Any thread may call it.
// Tests reach it through kx::test::SimRuntime in tests/support.
#pragma once

#include <kestrix/frame.h>

namespace kx::sim {

// Every call that the stand-in answers.
enum class RuntimeCall {
    CreateFactory,
    FrameWrap,
    FrameConvert,
    FrameCreate,
    FrameFromShared,
    ConfigSet,
    ConfigGet,
    ObjectGet,
    ObjectClose,

    IMPropsAny,  // any call through IMProps, which then also counts as one of the next five
    PropsSet,
    PropsGet,
    PropsGetCount,
    PropsGetByIndex,
    PropsRemove,
    PropsInfoGet,
    PropsOptionGetCount,
    PropsOptionGetByIndex,
    PropsOptionSet,
    PropsOptionGet,

    ProcessIdGet,
    AVPropsGet,
    AVPropsSet,
    TimeGet,
    TimeSet,
    InfoGet,       // of IKXFrame
    FrameInfoGet,  // of IKXFrameInfo
    AudioDataGet,
    AudioGet,
    AudioPut,
    Clone,
    BlobGet,
    BlobSet,
    StrGet,  // of IKXFrame
    StrSet,
    OnReceive,
    VideoBufferGet,
    EventGet,
    SharedInfoGet,

    Int64Get,
    Int64Set,
    ObjectGetByIndex,
    NamedStrGet,  // of IKXNamedValues

    StreamPacketGet,  // IKXStreamInfo::InfoGet
    StreamInfoGet,

    Count
};

constexpr int kEveryTime = -1;

// One per process; it lives as long as the DLL and is not counted.
struct IRuntimeControl {
    // Forgets failures, hidden interfaces, call counts, global properties and values, and the configuration.
    virtual void Reset() = 0;

    // Lets `_after` calls through, then answers the next `_times` with the result and does nothing else.
    virtual void Fail(RuntimeCall _call, HRESULT _result, int _times, int _after) = 0;
    // No object of the runtime answers a hidden interface.
    virtual void SetHidden(REFIID _iid, bool _hidden) = 0;

    // Failed calls count too.
    virtual int CallCount(RuntimeCall _call) = 0;
    virtual int FramesAlive() = 0;
    virtual int FactoriesAlive() = 0;
    virtual HRESULT LastCreateOptions(BSTR* _options) = 0;

    // From now on IKXConfig::ConfigGet hands out this text with this answer.
    virtual HRESULT KeepConfig(const wchar_t* _key, const wchar_t* _text, HRESULT _answer) = 0;

    // The rest take only frames of the stand-in.
    virtual HRESULT SetEvent(IUnknown* _frame, const wchar_t* _name, const wchar_t* _parameter) = 0;
    virtual HRESULT SetProcessId(IUnknown* _frame, DWORD _processId) = 0;
    virtual HRESULT Attach(IUnknown* _frame, const wchar_t* _name, IUnknown* _object) = 0;
    virtual HRESULT AttachStream(IUnknown* _frame, const wchar_t* _name, unsigned int _kind, unsigned int _payloadBytes,
                                 const wchar_t* _tag) = 0;

protected:
    ~IRuntimeControl() = default;
};

// The DLL's entry point for it.
using RuntimeControlGetter = IRuntimeControl* (*)();
inline constexpr char kRuntimeControlEntry[] = "GetRuntimeControl";

}  // namespace kx::sim
