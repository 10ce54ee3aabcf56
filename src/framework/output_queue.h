// A bounded queue of frames with a thread of its own, which hands them to the owner one by one. Any thread may put;
// the first put starts the thread.
#pragma once

#include <kestrix/frame.h>

#include <deque>

#include "base/thread.h"
#include "props/node.h"

namespace kx {

class CDeqActive {
public:
    // What DeqPutRT gives in place of the fill.
    static constexpr int kDropped = -1;
    static constexpr int kStopped = -2;

    // OnActiveDeq's answer for "give me that frame again".
    static constexpr HRESULT kRepeatFrame = MakeResult(0x80040203);

    enum class Overflow { DropOldest, DropNew };

    // Waits up to `_timeout` (in 100 ns; negative for no limit) for room, and gives the fill.
    int DeqPutRT(CComPtr<IKXFrame> _frame, int64_t _timeout);

    // A put wakes the thread once `_minimum` frames are queued. A `_maximum` below 1 means no bound.
    void DeqSetMinMax(int _minimum, int _maximum, Overflow _overflow);

    // Empties the queue and waits for its thread to end. True when frames were removed.
    bool DeqFree();

    int DeqGetCount() const;

protected:
    // The figures go to `_statistics`, when there is one.
    explicit CDeqActive(XMLParse::XMLNodePtr _statistics = {}) : m_statistics(std::move(_statistics)) {}

    // The owner's destructor calls DeqFree, since the thread calls the owner.
    ~CDeqActive() = default;

    // On the queue's thread, with no lock held. E_ABORT empties the queue.
    virtual HRESULT OnActiveDeq(IKXFrame* _frame, int _fill) = 0;

private:
    void RunThread();

    // All of these need m_lock.
    DWORD WaitForRoom(int64_t _timeout);
    bool MakeRoom(DWORD _waitResult);
    CComPtr<IKXFrame> TakeFront();
    void Settle(CComPtr<IKXFrame> _frame, HRESULT _result);
    bool IsFull() const noexcept { return m_maximum > 0 && Fill() >= m_maximum; }
    int Fill() const noexcept { return static_cast<int>(m_frames.size()); }
    void Wake() noexcept;
    void Record(std::wstring_view _name, int _value) const;
    std::wstring LogName() const;
    std::wstring LogFill() const;

    const XMLParse::XMLNodePtr m_statistics;
    mutable CriticalSection m_lock;
    ConditionVariable m_changed;
    std::deque<CComPtr<IKXFrame>> m_frames;
    int m_minimum = 0;
    int m_maximum = 0;
    Overflow m_overflow = Overflow::DropOldest;
    bool m_awake = false;  // the thread goes on until the queue is empty
    int m_freesUnderWay = 0;
    CSimpleThreadBase m_thread;
};

}  // namespace kx
