// References that are held on behalf of processes. A thread drops those of a process that has ended, and runs only
// while there are any. Any thread may call it.
#pragma once

#include <kestrix/source.h>

#include <map>

#include "base/handle.h"
#include "base/lock.h"
#include "base/thread.h"

namespace kx {

class IKXExternalImpl : public IKXExternal {
public:
    STDMETHODIMP ExternalGetProcessID(DWORD* _processId) noexcept override;
    STDMETHODIMP ExternalAddRef(DWORD _processId) noexcept override;
    STDMETHODIMP ExternalRelease(DWORD _processId) noexcept override;
    STDMETHODIMP ExternalCheckRefs(HANDLE* _noReferences) noexcept override;

protected:
    IKXExternalImpl();
    ~IKXExternalImpl();

private:
    struct Process {
        CSmartHandle handle;  // empty when the process could not be opened
        int references = 0;
    };

    void RunThread();
    bool KeepWatching();

    // These need the map lock.
    void DropEndedProcesses();
    void SignalWhenEmpty();

    CriticalSection m_mapLock;
    std::map<DWORD, Process> m_mapProcess;
    Event m_shWaitHandle{EventReset::Manual};  // set while there is no reference
    // Cleared with the thread's last look at the map. The thread lives a little longer, but will see no new reference.
    bool m_watching = false;
    CSimpleThreadBase m_thread;
};

}  // namespace kx
