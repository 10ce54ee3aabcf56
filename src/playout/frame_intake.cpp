/*
 * Finds out which process an object was made in, and on that picks the way to a frame: a plain
 * interface query for a local one, the runtime for a foreign one. A planar picture in system
 * memory can then be converted by the same runtime to a packed layout. Apart from these, a thread
 * can be held for as long as a frame lasts. Nothing is kept here between calls.
 */
#include "playout/frame_intake.h"

#include <timeapi.h>

#include <algorithm>

#include "base/clock.h"
#include "log/log.h"
#include "media/fourcc.h"
#include "runtime/factory.h"
#include "runtime/frames.h"
#include "runtime/named_values.h"

namespace kx {
namespace {

constexpr int kTallestSd = 625;

// No real frame lasts longer; one whose times are garbage must not hold the host for ever.
constexpr int64_t kLongestPause = 10 * kTicksPerSecond;

// An object that does not say where it was made counts as made here.
bool KXObject_IsSameProcess(IUnknown* _object) {
    // Zero stays when a query below fails, and as it is no ordinary process's id, the object then
    // counts as foreign.
    int64_t process = 0;
    if (const auto frame = Query<IKXFrame>(_object)) {
        MFrameOrigin origin{};
        if (SUCCEEDED(frame->ProcessIdGet(&origin))) process = origin.processId;
    } else if (const auto shared = Query<IKXSharedObject>(_object)) {
        LONGLONG unused = 0;
        unsigned int id = 0;
        if (SUCCEEDED(shared->InfoGet(&unused, &id, &unused))) process = id;
    } else if (Query<IKXNamedValues>(_object)) {
        process = NamedValues_GetInt64(_object, kValueProcessId);
    } else {
        return true;
    }
    return process == GetCurrentProcessId();
}

HRESULT AsFrame(IUnknown* _object, CComPtr<IKXFrame>& _frame) {
    _frame = Query<IKXFrame>(_object);
    return _frame ? S_OK : E_NOINTERFACE;
}

HRESULT Wrap(IUnknown* _object, CComPtr<IKXFrame>& _frame) {
    IKXFactory* factory = KXFactory_Get();
    CComPtr<IUnknown> wrapped;
    const HRESULT result = factory ? factory->FrameWrap(_object, wrapped.Put(), 0) : kNoRuntime;
    return FAILED(result) ? result : AsFrame(wrapped.Get(), _frame);
}

HRESULT FromSharedObject(IUnknown* _object, bool _local, CComPtr<IKXFrame>& _frame) {
    const auto shared = Query<IKXSharedObject>(_object);
    if (!shared || _local) return AsFrame(shared.Get(), _frame);
    IKXFactory* runtime = KXFactory_Get();
    if (!runtime) return kNoRuntime;
    const auto factory = Query<IKXSharedObjectFactory>(runtime);
    CComPtr<IUnknown> made;
    const HRESULT result = factory ? factory->FrameFromShared(shared.Get(), made.Put(), kCopyFromShared) : E_UNEXPECTED;
    return FAILED(result) ? result : AsFrame(made.Get(), _frame);
}

class FineTimerScope {
public:
    // Each timeBeginPeriod needs its timeEndPeriod with the same value, which the destructor gives
    // even when the wait throws; a copy would end the period twice.
    FineTimerScope() noexcept { timeBeginPeriod(1); }
    FineTimerScope(const FineTimerScope&) = delete;
    FineTimerScope& operator=(const FineTimerScope&) = delete;
    ~FineTimerScope() { timeEndPeriod(1); }
};

}  // namespace

HRESULT KXFrame_FromObject(IUnknown* _object, CComPtr<IKXFrame>& _frame) {
    if (!_object) return E_INVALIDARG;
    const bool local = KXObject_IsSameProcess(_object);
    const HRESULT result = local ? AsFrame(_object, _frame) : Wrap(_object, _frame);
    // Another process's object comes only through the runtime, whichever way it is taken.
    if (result == kNoRuntime) return result;
    // A foreign object that could not be wrapped gets a second try as a shared object, from which
    // the runtime makes a frame.
    return SUCCEEDED(result) ? result : FromSharedObject(_object, local, _frame);
}

CComPtr<IKXFrame> KXFrame_ToPacked(CComPtr<IKXFrame> _frame) {
    const VidProps video = KXFrame_InfoGet(_frame.Get()).props.video;
    if (video.gpuFormat != 0 || !Img_IsPlanar(video.fourCC)) return _frame;

    IKXFactory* factory = KXFactory_Get();
    if (!factory) return nullptr;
    // The height may carry a sign, so both ends are tested: 576 and -576 give UYVY, 1080 and -1080
    // give HDYC.
    const uint32_t fourCC = video.height >= -kTallestSd && video.height <= kTallestSd ? kFourCC_UYVY : kFourCC_HDYC;
    CComPtr<IUnknown> copy;
    factory->FrameConvert(_frame.Get(), copy.Put(), kCopyConverted, fourCC);
    if (CComPtr<IKXFrame> converted = Query<IKXFrame>(copy)) return converted;
    KX_LOG(kLogWarning, L"A frame in %ws could not be converted", FourCCToText(video.fourCC).c_str());
    return _frame;
}

void KXFrame_Pace(IKXFrame* _frame) {
    const MFrameTime time = KXFrame_TimeGet(_frame);
    if (time.stop <= time.start) return;
    // Subtracted unsigned, since a garbage pair such as a hugely negative start and a hugely
    // positive stop would overflow the signed type; the cap then brings the result down to ten
    // seconds.
    const uint64_t duration = static_cast<uint64_t>(time.stop) - static_cast<uint64_t>(time.start);
    const FineTimerScope fineTimer;
    MClockWaiter().Wait({}, static_cast<int64_t>(std::min<uint64_t>(duration, kLongestPause)));
}

}  // namespace kx
