/*
 * Counts references by process id and keeps an event set while there are none. The first reference
 * of a process opens a handle to it and sees that the watch thread runs; that thread drops the
 * entries of ended processes and leaves when the map is empty. Map, event and m_watching change
 * together under the map lock.
 */
#include "framework/external_refs.h"

#include <kestrix/results.h>

#include <mutex>

#include "com/apartment.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {
namespace {

// So long may the end of a process go unnoticed, unless ExternalCheckRefs looks sooner.
constexpr DWORD kWatchPeriodMs = 200;

}  // namespace

IKXExternalImpl::IKXExternalImpl() {
    m_shWaitHandle.Set();
}

IKXExternalImpl::~IKXExternalImpl() {
    // The thread uses the map and its lock, so it has to end first.
    m_thread.Stop();
    KX_ASSERT_TEXT(m_mapProcess.empty(), "m_mapProcess.size() == 0");
}

STDMETHODIMP IKXExternalImpl::ExternalGetProcessID(DWORD* _processId) noexcept {
    if (!_processId) return E_POINTER;
    *_processId = GetCurrentProcessId();
    return S_OK;
}

STDMETHODIMP IKXExternalImpl::ExternalAddRef(DWORD _processId) noexcept {
    return ComBoundary([&] {
        const std::lock_guard lock(m_mapLock);
        const auto [entry, isNew] = m_mapProcess.try_emplace(_processId);
        // Waiting on a process needs SYNCHRONIZE. The open handle also keeps Windows from giving
        // the id to another process. If opening fails, the entry goes at the next look.
        if (isNew) entry->second.handle.Attach(OpenProcess(SYNCHRONIZE, FALSE, _processId));
        ++entry->second.references;
        m_shWaitHandle.Reset();
        // The start waits for a thread that is still ending. That one takes the lock no more.
        if (!m_watching) m_watching = SUCCEEDED(m_thread.Start([this] { RunThread(); }));
        return isNew ? S_OK : S_FALSE;
    });
}

STDMETHODIMP IKXExternalImpl::ExternalRelease(DWORD _processId) noexcept {
    const std::lock_guard lock(m_mapLock);
    const auto entry = m_mapProcess.find(_processId);
    if (entry == m_mapProcess.end()) return kNotFound;
    if (--entry->second.references <= 0) m_mapProcess.erase(entry);
    SignalWhenEmpty();
    // S_OK means that no process holds a reference any more, not just this one. The thread is left
    // to end by itself.
    return m_mapProcess.empty() ? S_OK : S_FALSE;
}

STDMETHODIMP IKXExternalImpl::ExternalCheckRefs(HANDLE* _noReferences) noexcept {
    const std::lock_guard lock(m_mapLock);
    if (_noReferences) *_noReferences = m_shWaitHandle.Get();
    // Looks first, so that a process which has just ended no longer counts.
    DropEndedProcesses();
    return m_mapProcess.empty() ? S_FALSE : S_OK;
}

void IKXExternalImpl::RunThread() {
    const MultithreadedApartment apartment;
    KX_ASSERT_TEXT(apartment.IsJoined(), "hr == ((HRESULT)0L)");
    while (!m_thread.WaitForStop(kWatchPeriodMs)) {
        if (!KeepWatching()) {
            KX_LOG(kLogTrace, L"NO REFS - END THREAD");
            return;
        }
    }
}

bool IKXExternalImpl::KeepWatching() {
    const std::lock_guard lock(m_mapLock);
    DropEndedProcesses();
    m_watching = !m_mapProcess.empty();
    return m_watching;
}

void IKXExternalImpl::DropEndedProcesses() {
    std::erase_if(m_mapProcess, [](const auto& _entry) {
        const CSmartHandle& process = _entry.second.handle;
        // With a timeout of 0 this only asks: WAIT_TIMEOUT means that the process still runs.
        return !process || WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT;
    });
    SignalWhenEmpty();
}

void IKXExternalImpl::SignalWhenEmpty() {
    if (m_mapProcess.empty()) m_shWaitHandle.Set();
}

}  // namespace kx
