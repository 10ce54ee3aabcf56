// The frame source of a capture object. The capture thread puts each frame into the queue of every reader, and the
// host's threads take them out. Any thread may call it, but only one puts.
//
// The device lock comes before the reader map's, and that before a reader's own. A put never takes the device lock.
#pragma once

#include <kestrix/frame.h>
#include <kestrix/source.h>

#include <atomic>

#include "base/auto_obj.h"
#include "base/clock.h"
#include "base/lock.h"
#include "framework/external_refs.h"
#include "framework/reader.h"
#include "framework/reader_options.h"
#include "props/node.h"

namespace kx {

class PullStats;

class IMSourceImpl : public IKXSource_I, public IMSource_I, public IKXExternalImpl {
public:
    STDMETHODIMP SourceFrameGet(IKXFrame** _frame, LONGLONG _timeout, BSTR _options) noexcept override;
    STDMETHODIMP SourceFrameGetEx(LONGLONG* _readerId, IKXFrame** _frame, LONGLONG _timeout,
                                  BSTR _options) noexcept override;
    STDMETHODIMP SourceInit(LONGLONG* _readerId) noexcept override;
    STDMETHODIMP SourceClose(LONGLONG _readerId) noexcept override;
    STDMETHODIMP ExternalAddRef(DWORD _processId) noexcept override;
    STDMETHODIMP ExternalRelease(DWORD _processId) noexcept override;
    STDMETHODIMP ExternalCheckRefs(HANDLE* _noReferences) noexcept override;
    STDMETHODIMP SourceAVPropsGet(AVProps* _props) noexcept override;
    STDMETHODIMP Source_FlushAll() noexcept override;

    // The older forms, which answer a failure with S_FALSE.
    STDMETHODIMP SourceFrameGet(LONGLONG _timeout, IMFrame** _frame, int _flags) noexcept override;
    STDMETHODIMP SourceFrameGetEx(LONGLONG* _readerId, LONGLONG _timeout, IMFrame** _frame,
                                  int _flags) noexcept override;

    // Shares the frame with every reader; in pull mode it may first wait for one. S_FALSE when there is no reader, and
    // kWrongState once the source is closed.
    HRESULT Source_PutFrame(IKXFrame* _frame);

    // While this is on no put waits, and one that is waiting goes on. Turn it on to wait for the capture thread's end.
    void Source_InterruptPut(bool _interrupt) noexcept;

    // Removes all readers for good, and returns when every host thread has left the source; those that were waiting get
    // E_ABORT. For FinalRelease, while the hooks below still work. Do not hold the device lock.
    void Source_CloseAll() noexcept;

protected:
    IMSourceImpl() = default;
    ~IMSourceImpl() = default;

    // The root of the object's property tree.
    virtual const XMLParse::XMLNodePtr& Source_Props() const noexcept = 0;

    // The two hooks below run under this lock, so that a reader's arrival and the last one's departure do not cross.
    virtual CriticalSection& Source_DeviceLock() noexcept = 0;
    // A reader wants frames: start the device unless it runs.
    virtual HRESULT Source_OnFrameGet() = 0;
    // The last reader was closed: close the device.
    virtual HRESULT Source_OnLastReaderClosed() = 0;

private:
    class HostCall;
    struct PullSettings;

    struct ReaderEntry {
        LONGLONG id = 0;
        CComPtr<MReader> reader;
    };

    // Without `_frame` the reader is only found or made.
    HRESULT Source_FrameGetEx_I(LONGLONG* _readerId, CComPtr<IKXFrame>* _frame, LONGLONG _timeout,
                                const ReaderOptions& _options);
    HRESULT GetOlderFrame(LONGLONG* _readerId, LONGLONG _timeout, bool _take, IMFrame** _frame, int _flags) noexcept;
    ReaderEntry FindOrAddReader(LONGLONG* _readerId, const ReaderOptions& _options);
    LONGLONG AddReader(const ReaderOptions& _options);
    bool RemoveReader(LONGLONG _readerId);
    bool HasReaders();
    HRESULT StartDeviceFor(const ReaderEntry& _entry);
    HRESULT WaitAndTake(const ReaderEntry& _entry, LONGLONG _timeout, const ReaderOptions& _options,
                        CComPtr<IKXFrame>& _frame);
    HRESULT ReportNoFrame(const ReaderEntry& _entry, int64_t _timeLeft, WaitEnd _end) const;
    void Stamp(IKXFrame& _frame, int64_t _waited, int _framesLeft) const noexcept;

    bool PassesFlushState(const MFrameTime& _time, const PullStats& _stats);
    void WaitForReaders(const MFrameTime& _time, const PullStats& _stats);
    CComPtr<MReader> FindLaggingReader(const MFrameTime& _time, const PullSettings& _settings);
    void WaitForRoom(MReader& _reader, const MFrameTime& _time, const PullSettings& _settings, const PullStats& _stats);
    void WaitForFirstReader(const MFrameTime& _time);
    HRESULT HandOver(IKXFrame& _frame, const PullStats& _stats);

    CriticalSection m_mapLock;  // over the five members that follow
    ConditionVariable m_changed;
    ReaderMap m_mapReaders;
    LONGLONG m_defaultReaderId = 0;
    int m_hostCalls = 0;
    bool m_closed = false;

    // Frames are refused from the close until a break or a flush.
    std::atomic<bool> m_flushing = false;
    std::atomic<bool> m_putInterrupted = false;
    MClock m_putClock;  // reads 0 at the start of each hand-over
    CAutoObj<IKXFrame> m_lastFrame;
};

}  // namespace kx
