// The host's side of the source. The capture thread's is in source_delivery.cpp.
#include "framework/source.h"

#include <kestrix/results.h>

#include <mutex>

#include "com/bstr.h"
#include "com/error.h"
#include "log/log.h"
#include "media/media_text.h"
#include "runtime/factory.h"
#include "runtime/named_values.h"

namespace kx {
namespace {

constexpr int kDefaultBuffers = 4;

// This time-out gives each wait a second of its own.
constexpr LONGLONG kDefaultTimeout = -1;

}  // namespace

// Keeps the source alive through a call by a thread that may hold no reference. Throws E_ABORT once it is closed.
class IMSourceImpl::HostCall {
public:
    explicit HostCall(IMSourceImpl& _source) : m_source(_source) {
        const std::lock_guard lock(m_source.m_mapLock);
        if (m_source.m_closed) Throw(E_ABORT);
        ++m_source.m_hostCalls;
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall() {
        const std::lock_guard lock(m_source.m_mapLock);
        if (--m_source.m_hostCalls == 0 && m_source.m_closed) m_source.m_changed.WakeAll();
    }

private:
    IMSourceImpl& m_source;
};

STDMETHODIMP IMSourceImpl::SourceFrameGet(IKXFrame** _frame, LONGLONG _timeout, BSTR _options) noexcept {
    return SourceFrameGetEx(nullptr, _frame, _timeout, _options);
}

STDMETHODIMP IMSourceImpl::SourceFrameGetEx(LONGLONG* _readerId, IKXFrame** _frame, LONGLONG _timeout,
                                            BSTR _options) noexcept {
    CComPtr<IKXFrame> frame;
    const HRESULT result = ComBoundary([&] {
        const HostCall call(*this);
        const ReaderOptions options = ReaderOptions::FromText(View(_options));
        return Source_FrameGetEx_I(_readerId, _frame ? &frame : nullptr, _timeout, options);
    });
    if (_frame) *_frame = frame.Detach();
    return result;
}

STDMETHODIMP IMSourceImpl::SourceFrameGet(LONGLONG _timeout, IMFrame** _frame, int _flags) noexcept {
    return GetOlderFrame(nullptr, _timeout, true, _frame, _flags);
}

STDMETHODIMP IMSourceImpl::SourceFrameGetEx(LONGLONG* _readerId, LONGLONG _timeout, IMFrame** _frame,
                                            int _flags) noexcept {
    return GetOlderFrame(_readerId, _timeout, _frame != nullptr, _frame, _flags);
}

HRESULT IMSourceImpl::GetOlderFrame(LONGLONG* _readerId, LONGLONG _timeout, bool _take, IMFrame** _frame,
                                    int _flags) noexcept {
    if (_frame) *_frame = nullptr;
    return ComBoundary([&] {
        const HostCall call(*this);
        CComPtr<IKXFrame> frame;
        const HRESULT result = ComBoundary([&] {
            return Source_FrameGetEx_I(_readerId, _take ? &frame : nullptr, _timeout, ReaderOptions::FromWord(_flags));
        });
        if (FAILED(result)) {
            KX_LOG(kLogTrace, L"###Err### IMSourceImpl.SourceFrameGet() FAILED hr=0x%08X \n", result);
            return S_FALSE;
        }
        return frame && _frame ? frame->QueryInterface(__uuidof(IMFrame), reinterpret_cast<void**>(_frame)) : result;
    });
}

STDMETHODIMP IMSourceImpl::SourceInit(LONGLONG* _readerId) noexcept {
    if (!KX_ASSERT(_readerId)) return E_POINTER;
    return ComBoundary([&] {
        const HostCall call(*this);
        const bool isKnown = static_cast<bool>(FindOrAddReader(_readerId, {}).reader);
        if (!KX_ASSERT_TEXT(isKnown, "Iter != m_mapReaders.end()")) {
            KX_LOG(kLogTrace,
                   L"WARNING !!! IMSourceImpl(%08X,%04X)::SourceInit() - SourceFrameGetEx() FAILED hr=%08X\n",
                   PtrToUlong(this), GetCurrentThreadId(), kNotFound);
        }
        m_lastFrame.Release();
        const std::lock_guard lock(Source_DeviceLock());
        return Source_OnFrameGet();
    });
}

STDMETHODIMP IMSourceImpl::SourceClose(LONGLONG _readerId) noexcept {
    return ComBoundary([&] {
        const HostCall call(*this);
        if (!RemoveReader(_readerId)) return kNotFound;
        const std::lock_guard lock(Source_DeviceLock());
        return HasReaders() ? S_FALSE : Source_OnLastReaderClosed();
    });
}

STDMETHODIMP IMSourceImpl::ExternalAddRef(DWORD _processId) noexcept {
    return IKXExternalImpl::ExternalAddRef(_processId);
}

STDMETHODIMP IMSourceImpl::ExternalRelease(DWORD _processId) noexcept {
    return IKXExternalImpl::ExternalRelease(_processId);
}

STDMETHODIMP IMSourceImpl::ExternalCheckRefs(HANDLE* _noReferences) noexcept {
    return IKXExternalImpl::ExternalCheckRefs(_noReferences);
}

STDMETHODIMP IMSourceImpl::SourceAVPropsGet(AVProps* _props) noexcept {
    if (!_props) return E_POINTER;
    const CComPtr<IKXFrame> frame = m_lastFrame.GetAddRef();
    int audioSamples = 0;
    return frame ? frame->AVPropsGet(_props, &audioSamples) : kNoCurrentDevice;
}

STDMETHODIMP IMSourceImpl::Source_FlushAll() noexcept {
    KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_FlushAll()\n", PtrToUlong(this), GetCurrentThreadId());
    const std::lock_guard lock(m_mapLock);
    for (const auto& [id, reader] : m_mapReaders) reader->Flush();
    m_flushing = false;
    return S_OK;
}

void IMSourceImpl::Source_CloseAll() noexcept {
    KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_CloseAll()\n", PtrToUlong(this), GetCurrentThreadId());
    const std::lock_guard lock(m_mapLock);
    m_closed = true;
    m_flushing = true;
    for (const auto& [id, reader] : m_mapReaders) reader->Abort();
    m_mapReaders.clear();
    m_changed.WakeAll();
    while (m_hostCalls > 0) m_changed.Wait(m_mapLock);
}

HRESULT IMSourceImpl::Source_FrameGetEx_I(LONGLONG* _readerId, CComPtr<IKXFrame>* _frame, LONGLONG _timeout,
                                          const ReaderOptions& _options) {
    if (_options.flags == kReaderRemove) return SourceClose(_readerId ? *_readerId : 0);

    const ReaderEntry entry = FindOrAddReader(_readerId, _options);
    if (!entry.reader) return kNotFound;
    if (!_frame) return S_OK;
    // Every frame is the runtime's: without it the wait would only ever time out, as if there were no signal.
    if (!KXFactory_Get()) return kNoRuntime;

    const HRESULT started = StartDeviceFor(entry);
    // S_FALSE: the reader was closed before the device started, and has no frame for this get.
    if (started != S_OK) return started;
    if (_timeout < 0 && _timeout != kDefaultTimeout) return S_OK;
    return WaitAndTake(entry, _timeout, _options, *_frame);
}

// Without a reader for an id that names none.
IMSourceImpl::ReaderEntry IMSourceImpl::FindOrAddReader(LONGLONG* _readerId, const ReaderOptions& _options) {
    const std::lock_guard lock(m_mapLock);
    if (m_closed) Throw(E_ABORT);
    LONGLONG& id = _readerId ? *_readerId : m_defaultReaderId;
    if (id == 0) id = AddReader(_options);
    const auto found = m_mapReaders.find(id);
    return {id, found != m_mapReaders.end() ? found->second : nullptr};
}

// Needs the map lock.
LONGLONG IMSourceImpl::AddReader(const ReaderOptions& _options) {
    const bool sync = _options.Has(kReaderSync);
    int limit = _options.buffers;
    if (limit <= 0) limit = sync ? 1 : Source_Props()->GetAttribute(L"output.buffers", kDefaultBuffers);

    const CComPtr<MReader> reader = MakeAutoObj<MReader>(limit, sync).GetAddRef();
    auto id = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(reader.Get()));
    while (!m_mapReaders.try_emplace(id, reader).second) ++id;
    KX_LOG(kLogTrace, L"Add New Reader:%I64X Total:%zd Flags:%04X", id, m_mapReaders.size(), _options.flags);
    m_changed.WakeAll();
    return id;
}

bool IMSourceImpl::RemoveReader(LONGLONG _readerId) {
    const std::lock_guard lock(m_mapLock);
    const auto found = m_mapReaders.find(_readerId != 0 ? _readerId : m_defaultReaderId);
    if (found == m_mapReaders.end()) return false;
    if (found->first == m_defaultReaderId) m_defaultReaderId = 0;
    found->second->Close();
    m_mapReaders.erase(found);
    return true;
}

bool IMSourceImpl::HasReaders() {
    const std::lock_guard lock(m_mapLock);
    return !m_mapReaders.empty();
}

HRESULT IMSourceImpl::StartDeviceFor(const ReaderEntry& _entry) {
    const std::lock_guard lock(Source_DeviceLock());
    // The reader's close may have closed the device meanwhile, and no one would close it again.
    if (_entry.reader->IsClosed()) return S_FALSE;

    const HRESULT result = Source_OnFrameGet();
    if (FAILED(result)) {
        KX_LOG(kLogWarning, L"(%08X,%04X) ReaderID:%08X SKIPPED - Source_OnFrameGet() FAILED hr=%08X", PtrToUlong(this),
               GetCurrentThreadId(), static_cast<unsigned int>(_entry.id), result);
    }
    return result;
}

HRESULT IMSourceImpl::WaitAndTake(const ReaderEntry& _entry, LONGLONG _timeout, const ReaderOptions& _options,
                                  CComPtr<IKXFrame>& _frame) {
    MReader& reader = *_entry.reader;
    const TakeMode mode = _options.Has(kReaderFlush) ? TakeMode::Newest : TakeMode::Oldest;
    const bool isBounded = _timeout != kDefaultTimeout;
    int64_t waited = 0;
    TakenFrame taken;
    do {
        const int64_t left = isBounded ? _timeout - waited : _timeout;
        const WaitEnd end = reader.TakeFrame(mode, isBounded ? left : kTicksPerSecond, taken);
        if (end != WaitEnd::Ready) return ReportNoFrame(_entry, left, end);
        if (FAILED(taken.result)) return taken.result;
        waited += taken.waited;
        if (!taken.isEvent || _options.Has(kReaderGetEvents)) break;
        // A skipped event must not take the news of lost frames with it.
        if (taken.isBreak) reader.MarkBreak();
        // The event is handed out only when the time ran out before the next take. A time-out of 0 never runs out
        // while frames are queued, so it skips the events among them, and times out when they were all events.
    } while (!isBounded || waited <= _timeout);

    Stamp(*taken.frame, waited, reader.GetCount());
    _frame = std::move(taken.frame);
    return S_OK;
}

HRESULT IMSourceImpl::ReportNoFrame(const ReaderEntry& _entry, int64_t _timeLeft, WaitEnd _end) const {
    if (_end == WaitEnd::Aborted && !_entry.reader->IsAborted()) {
        KX_LOG(kLogError, L"pReader->TakeFrame FAILED (DEVICE CLOSE ?)");
    } else {
        KX_LOG(kLogWarning, L"(%08X,%04X) ReaderID:%08X (%s) - dwRes=%d TIMEOUT/EOS/ABORT", PtrToUlong(this),
               GetCurrentThreadId(), static_cast<unsigned int>(_entry.id), Time2Str(_timeLeft).c_str(),
               static_cast<int>(_end));
    }
    return _end == WaitEnd::Aborted ? E_ABORT : kTimeout;
}

// The frame is worth more than its stamps, so a failure here is let pass.
void IMSourceImpl::Stamp(IKXFrame& _frame, int64_t _waited, int _framesLeft) const noexcept {
    ComBoundary([&] {
        NamedValues_SetInt64(&_frame, L"AFPT", m_putClock.GetTime());
        NamedValues_SetInt64(&_frame, L"WAIT", _waited);
        NamedValues_SetInt64(&_frame, L"_reader_deq_", _framesLeft);
    });
}

}  // namespace kx
