#include <gtest/gtest.h>

#include <future>

#include "base/clock.h"
#include "base/rw_lock.h"
#include "base/thread.h"
#include "support/wait.h"

namespace kx {
namespace {

bool OtherThreadCanLock(CRWSynchroLiteBase& _lock, LockMode _mode) {
    const auto attempt = [&] {
        const bool shared = _mode == LockMode::Shared;
        if (!(shared ? _lock.LockShared(false) : _lock.LockExclusive(false))) return false;
        shared ? _lock.UnlockShared() : _lock.UnlockExclusive();
        return true;
    };
    return std::async(std::launch::async, attempt).get();
}

TEST(ReaderWriterLock, WriterMayNestAndExcludesOthersUntilItsLastUnlock) {
    CRWSynchroLiteRW lock;
    CRWSynchroLiteGuard outer(lock, LockMode::Exclusive);
    {
        const CRWSynchroLiteGuard again(lock, LockMode::Exclusive);
        const CRWSynchroLiteGuard reading(lock, LockMode::Shared);
    }
    EXPECT_EQ(lock.OwnerThread(), GetCurrentThreadId());
    EXPECT_FALSE(OtherThreadCanLock(lock, LockMode::Shared));
    outer.Release();
    EXPECT_TRUE(OtherThreadCanLock(lock, LockMode::Exclusive));
}

TEST(ReaderWriterLock, WaitingWriterLetsReadersInAndFollowsTheLast) {
    CRWSynchroLiteRW lock;
    CRWSynchroLiteGuard reading(lock, LockMode::Shared);
    EXPECT_FALSE(OtherThreadCanLock(lock, LockMode::Exclusive));
    std::atomic<bool> written = false;
    std::thread writer([&] {
        const CRWSynchroLiteGuard writing(lock, LockMode::Exclusive);
        written = true;
    });
    EXPECT_TRUE(test::Eventually([&] { return lock.OwnerThread() != 0; }));
    EXPECT_TRUE(OtherThreadCanLock(lock, LockMode::Shared));
    EXPECT_FALSE(written);
    reading.Release();
    writer.join();
    EXPECT_TRUE(written);
}

bool OtherThreadCanLock(RecursiveLock& _lock) {
    const auto attempt = [&] {
        if (!_lock.try_lock()) return false;
        _lock.unlock();
        return true;
    };
    return std::async(std::launch::async, attempt).get();
}

TEST(RecursiveLock, HolderMayNestAndExcludesOthersUntilItsLastUnlock) {
    RecursiveLock lock;
    std::unique_lock outer(lock);
    {
        const std::lock_guard again(lock);
        const std::lock_guard thrice(lock);
        EXPECT_FALSE(OtherThreadCanLock(lock));
    }
    EXPECT_FALSE(OtherThreadCanLock(lock));
    outer.unlock();
    EXPECT_TRUE(OtherThreadCanLock(lock));
    EXPECT_TRUE(OtherThreadCanLock(lock)) << "the other thread gave it back";
}

TEST(WorkerThread, StartStopsThePreviousThreadAndStopWakesTheRoutine) {
    CSimpleThreadBase thread;
    std::atomic<int> ended = 0;
    const auto routine = [&] { ended += thread.WaitForStop(INFINITE) && !thread.IsWanted() ? 1 : 0; };
    ASSERT_EQ(thread.Start(routine), S_OK);
    ASSERT_EQ(thread.Start(routine), S_OK);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(thread.IsRunning(), ThreadState::Running);
    EXPECT_EQ(thread.Stop(), S_OK);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(thread.Stop(), S_FALSE);
}

TEST(WorkerThread, StopThatTimesOutCanBeFinishedLater) {
    const Event release(EventReset::Manual);
    CSimpleThreadBase thread;
    ASSERT_EQ(thread.Start([&] { release.Wait(INFINITE); }), S_OK);
    EXPECT_EQ(thread.Stop(10), kTimeout);
    EXPECT_EQ(thread.IsRunning(), ThreadState::Stopping);
    release.Set();
    EXPECT_TRUE(SUCCEEDED(thread.Stop()));
    EXPECT_EQ(thread.IsRunning(), ThreadState::None);
}

TEST(WorkerThread, RoutineThatStopsItselfWhileBeingStoppedDoesNotDeadlock) {
    CSimpleThreadBase thread;
    HRESULT inner = S_OK;
    const auto routine = [&] {
        thread.WaitForStop(INFINITE);
        inner = thread.Stop();
    };
    ASSERT_EQ(thread.Start(routine), S_OK);
    EXPECT_EQ(thread.Stop(), S_OK);
    EXPECT_EQ(inner, kWrongThread);
}

TEST(WorkerThread, ExceptionEndsOnlyTheThread) {
    CSimpleThreadBase thread;
    ASSERT_EQ(thread.Start([] { throw std::bad_alloc(); }), S_OK);
    EXPECT_TRUE(test::Eventually([&] { return thread.IsRunning() == ThreadState::None; }));
}

TEST(Clock, RunsOnFromWhereItWasSetAndNeverBackwards) {
    constexpr int64_t kDay = 86'400 * kTicksPerSecond;
    MClock clock;
    clock.SetTime(kDay);
    int64_t last = kDay - 1;
    for (int reading = 0; reading < 1000; ++reading) {
        const int64_t now = clock.GetTime();
        ASSERT_GT(now, last);
        last = now;
    }
    clock.SetTime(0);
    EXPECT_LT(clock.GetTime(), kDay);
}

TEST(Clock, WaitEndsWithTheHandleOrAfterTheDuration) {
    const Event idle(EventReset::Manual);
    const Event set(EventReset::Manual);
    set.Set();
    MClockWaiter waiter;
    int64_t elapsed = 0;
    EXPECT_EQ(waiter.Wait({idle.Get()}, 20 * kTicksPerMs, &elapsed), DWORD{WAIT_TIMEOUT});
    EXPECT_GE(elapsed, 15 * kTicksPerMs);
    EXPECT_EQ(waiter.Wait({idle.Get()}, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(waiter.Wait({idle.Get()}, -1, nullptr, 1), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(waiter.Wait({idle.Get(), idle.Get(), set.Get()}, INT64_MAX), WAIT_OBJECT_0 + 2);
}

}  // namespace
}  // namespace kx
