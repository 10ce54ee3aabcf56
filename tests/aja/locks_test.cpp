/*
 * Checks the locks that keep users of a board apart: channel and format locks, which are named
 * events, and the set-up lock, which is a named mutex. Conflicts come from this process, from its
 * threads, or from lock_holder.exe, which can let go or be killed. The fixture spells out the
 * event names by hand, because other programs meet these locks by name alone and a changed
 * spelling would no longer exclude them.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "aja/locker.h"
#include "aja/setup_lock.h"
#include "base/format.h"
#include "com/error.h"
#include "support/barrier.h"
#include "support/open_log.h"
#include "support/other_process.h"
#include "support/wait.h"

namespace kx {
namespace {

// lock_holder.exe, holding one lock.
class LockHolder : public test::OtherProcess {
public:
    // The name is quoted because it contains spaces and the other process accepts exactly two
    // arguments.
    LockHolder(std::wstring_view _kind, std::wstring_view _name)
        : OtherProcess(Format(L"lock_holder.exe %ws \"%ws\"", _kind, _name)) {}
};

// What another program does to hold a lock.
CSmartHandle HoldEvent(const std::wstring& _name) {
    // The event is never signalled; that it exists is the lock. It vanishes when its last handle
    // closes, also when the owning process dies.
    return CSmartHandle(CreateEventW(nullptr, FALSE, FALSE, _name.c_str()));
}

// Opening never creates the event, so looking does not take the lock, and the handle is closed
// before the function returns.
bool EventExists(const std::wstring& _name) {
    return static_cast<bool>(CSmartHandle(OpenEventW(SYNCHRONIZE, FALSE, _name.c_str())));
}

// An event cannot be made under a name that a semaphore has.
CSmartHandle BlockName(const std::wstring& _name) {
    return CSmartHandle(CreateSemaphoreW(nullptr, 0, 1, _name.c_str()));
}

// Gives each test a board name of its own process, short forms for taking and testing a format
// lock, and the event names expected for them.
class Locks : public testing::Test {
protected:
    // Reads the view up to a terminating zero, so pass only literals or other terminated text.
    std::wstring ChannelEvent(std::wstring_view _rest) const { return L"_AJALock_AJA " + m_board + _rest.data(); }
    // Key 7777 is the event that every format lock of the board holds; any other key is the number
    // of a format or, in multi-format mode, of a folded rate.
    std::wstring BoardEvent(int _key) const { return L"_AJALock_" + m_board + L"-FmtOrRate" + std::to_wstring(_key); }
    CAutoObj<AJALocker> Lock(NTV2VideoFormat _format, bool _multiformat = false) const {
        return AJALocker::LockFormat(m_board, _format, _multiformat);
    }
    FormatLock Test(NTV2VideoFormat _format, bool _multiformat = false) const {
        return AJALocker::IsFormatLocked(m_board, _format, _multiformat);
    }

    // Named objects are shared with the tests that run beside this one.
    const std::wstring m_board = Format(L"Locks %lu - 0", GetCurrentProcessId());
    // The first two names mean the same channel, listed without and with a channel number. The
    // third lies on a second board of the same name, which index 1 tells apart.
    const ChannelName m_onlyChannel{L"AJA " + m_board, m_board, 0, NTV2_CHANNEL1};
    const ChannelName m_firstOfMany{L"AJA " + m_board + L" Ch 1", m_board, 0, NTV2_CHANNEL1};
    const ChannelName m_onSecondBoard{L"AJA " + m_board + L" Ch 3", m_board, 1, NTV2_CHANNEL3};
};

TEST_F(Locks, ChannelHasOneHolderUntilTheLastReferenceGoes) {
    EXPECT_FALSE(AJALocker::IsChannelLocked(m_firstOfMany));
    CAutoObj<AJALocker> lock = AJALocker::LockChannel(m_firstOfMany);
    ASSERT_TRUE(lock);
    // A lock returned here would be a temporary and gone at the end of the line, so these checks
    // leave nothing held.
    EXPECT_FALSE(AJALocker::LockChannel(m_firstOfMany));
    EXPECT_FALSE(AJALocker::LockChannel(m_onlyChannel)) << "the same channel, as the other direction lists it";
    EXPECT_TRUE(AJALocker::LockChannel(m_firstOfMany.Sibling(NTV2_CHANNEL2)));

    // The copy shares the lock instead of taking it again, so releasing the original alone must
    // not free the channel.
    CAutoObj<AJALocker> copy = lock;
    lock.Release();
    EXPECT_TRUE(AJALocker::IsChannelLocked(m_firstOfMany));
    copy.Release();
    EXPECT_FALSE(AJALocker::IsChannelLocked(m_firstOfMany));
}

TEST_F(Locks, ChannelIsTakenAndTestedUnderBothOfItsNames) {
    // Each name is paired with the two events it must hold. Channel 3 of the second board holds
    // one name with the board's index and one without it; the number after the last "Ch" counts
    // from zero.
    const struct {
        ChannelName name;
        std::wstring events[2];
    } cases[] = {
        {m_onlyChannel, {ChannelEvent(L"-Ch0"), ChannelEvent(L" Ch 1-Ch0")}},
        {m_onlyChannel.Sibling(NTV2_CHANNEL1), {ChannelEvent(L"-Ch0"), ChannelEvent(L" Ch 1-Ch0")}},
        {m_onSecondBoard, {ChannelEvent(L" Ch 3-Ch2"), ChannelEvent(L" Ch 3 (1)-Ch2")}},
        {m_onSecondBoard.Sibling(NTV2_CHANNEL4), {ChannelEvent(L" Ch 4-Ch3"), ChannelEvent(L" Ch 4 (1)-Ch3")}},
    };
    for (const auto& [name, events] : cases) {
        for (const std::wstring& event : events) {
            SCOPED_TRACE(testing::PrintToString(event));
            {
                const auto lock = AJALocker::LockChannel(name);
                EXPECT_TRUE(EventExists(event));
            }
            {
                // Just one of the two names is held by someone else, and that must be enough to
                // refuse the channel.
                const CSmartHandle foreign = HoldEvent(event);
                EXPECT_TRUE(AJALocker::IsChannelLocked(name));
                EXPECT_FALSE(AJALocker::LockChannel(name));
            }
            EXPECT_FALSE(AJALocker::IsChannelLocked(name)) << "the refused attempt kept the other name";
        }
    }
}

TEST_F(Locks, BoardIsSharedByOneFormatUntilAllHaveLetGo) {
    EXPECT_EQ(Test(NTV2_FORMAT_1080i_5000), FormatLock::Free);
    auto first = Lock(NTV2_FORMAT_1080i_5000);
    auto second = Lock(NTV2_FORMAT_1080i_5000);
    ASSERT_TRUE(first && second);
    // 1 is the number of 1080i50, the key when the board runs a single format.
    EXPECT_TRUE(EventExists(BoardEvent(7777)) && EventExists(BoardEvent(1)));

    first.Release();
    // The second holder still keeps both events alive, so the board stays bound to its format.
    EXPECT_EQ(Test(NTV2_FORMAT_1080i_5000), FormatLock::SameKey);
    EXPECT_EQ(Test(NTV2_FORMAT_1080p_5000_A), FormatLock::OtherKey);
    EXPECT_FALSE(Lock(NTV2_FORMAT_1080p_5000_A));

    second.Release();
    EXPECT_EQ(Test(NTV2_FORMAT_1080p_5000_A), FormatLock::Free);
    EXPECT_TRUE(Lock(NTV2_FORMAT_1080p_5000_A));
}

TEST_F(Locks, MultiFormatBoardIsSharedByOneFamilyOfRates) {
    const auto lock = Lock(NTV2_FORMAT_1080p_5994_A, true);
    // 59.94 folds onto 29.97, whose number is the key here. 720p at 59.94 and 525 lines share that
    // family, while 60 folds onto 30 and is refused.
    EXPECT_TRUE(EventExists(BoardEvent(4))) << "29.97";
    EXPECT_TRUE(Lock(NTV2_FORMAT_720p_5994, true));
    EXPECT_TRUE(Lock(NTV2_FORMAT_525_5994, true));
    EXPECT_FALSE(Lock(NTV2_FORMAT_1080p_5000_A, true));
    EXPECT_EQ(Test(NTV2_FORMAT_1080p_6000_A, true), FormatLock::OtherKey);
}

TEST_F(Locks, ChannelsThatStartAndStopTogetherInOneFormatAllGetTheBoard) {
    constexpr int kChannels = 4;
    test::Barrier together(kChannels);
    std::atomic<int> refused = 0;
    {
        std::vector<std::jthread> channels(kChannels);
        for (std::jthread& channel : channels) {
            channel = std::jthread([&] {
                // The barrier lines the threads up again before each round, so that taking the
                // lock collides with others taking it and letting go. The lock is a temporary that
                // ends with the condition.
                for (int round = 0; round < 50; ++round) {
                    together.ArriveAndWait();
                    if (!Lock(NTV2_FORMAT_1080i_5000)) ++refused;
                }
            });
        }
    }
    // The vector of jthreads has joined them all by now, so the count is final.
    EXPECT_EQ(refused, 0);
}

TEST_F(Locks, LockWhoseEventCannotBeMadeIsRefusedAndReported) {
    const test::OpenLog log;
    // Each of the two names is blocked in turn, so a failure at the second event is covered as
    // well as one at the first.
    for (const wchar_t* rest : {L"-Ch0", L" Ch 1-Ch0"}) {
        const CSmartHandle blocked = BlockName(ChannelEvent(rest));
        EXPECT_FALSE(AJALocker::LockChannel(m_onlyChannel));
    }
    EXPECT_EQ(log.Count("hEvent"), 2U) << log.Text();

    for (const int key : {7777, 1}) {
        const CSmartHandle blocked = BlockName(BoardEvent(key));
        EXPECT_FALSE(Lock(NTV2_FORMAT_1080i_5000));
    }
    EXPECT_TRUE(log.Contains("hEventFmtHave") && log.Contains("hFormat && GetLastError() != 183L")) << log.Text();
    // When the second event failed, the first had already been made; it must be closed again, or
    // the board would look taken.
    EXPECT_EQ(Test(NTV2_FORMAT_1080i_5000), FormatLock::Free);
}

TEST_F(Locks, ChannelOfAnotherProcessIsBusyUntilItLetsGoOrDies) {
    for (const auto end : {&LockHolder::LetGo, &LockHolder::Kill}) {
        LockHolder other(L"channel", m_board);
        ASSERT_TRUE(other.Holds());
        EXPECT_TRUE(AJALocker::IsChannelLocked(m_onlyChannel));
        EXPECT_FALSE(AJALocker::LockChannel(m_onlyChannel));

        (other.*end)();
        // Polled, because a process's handles may close a little after it was told to end.
        ASSERT_TRUE(test::Eventually([&] { return !AJALocker::IsChannelLocked(m_onlyChannel); }));
    }
    const auto lock = AJALocker::LockChannel(m_onlyChannel);
    // The roles are swapped: this process holds the channel, so the other one must fail to get it.
    EXPECT_FALSE(LockHolder(L"channel", m_board).Holds());
}

TEST_F(Locks, FormatOfAKilledProcessLastsOnlyWhileOthersShareIt) {
    LockHolder other(L"format", m_board);
    ASSERT_TRUE(other.Holds());
    EXPECT_FALSE(Lock(NTV2_FORMAT_720p_5000));
    auto shared = Lock(NTV2_FORMAT_1080i_5000);
    ASSERT_TRUE(shared);

    other.Kill();
    // The killed process's handles are gone, but the shared lock here keeps the same events open,
    // so another format is still refused.
    EXPECT_EQ(Test(NTV2_FORMAT_720p_5000), FormatLock::OtherKey);
    shared.Release();
    // Each try takes the lock and drops it at once, until the dead process's handles are closed.
    EXPECT_TRUE(test::Eventually([&] { return static_cast<bool>(Lock(NTV2_FORMAT_720p_5000)); }));
}

TEST_F(Locks, SetupWaitsForAnotherProcessAndTakesOverWhenItDies) {
    for (const auto end : {&LockHolder::LetGo, &LockHolder::Kill}) {
        LockHolder other(L"mutex", m_board);
        ASSERT_TRUE(other.Holds());
        // This handle keeps the mutex alive, so that a killed holder leaves it abandoned.
        const CSmartHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, m_board.c_str()));
        // Shows that the other process really owns the mutex before the waiting is tested.
        ASSERT_EQ(WaitForSingleObject(mutex.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

        std::atomic<bool> ending = false;
        auto setup = std::async(std::launch::async, [&] {
            const SetupLock lock(m_board.c_str());
            // Read once the lock is held, so it is true only if the constructor waited until the
            // holder was told to end.
            return ending.load();
        });
        EXPECT_EQ(setup.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        // Set before the holder ends; the other way round, the set-up could get the lock and still
        // read false.
        ending = true;
        (other.*end)();
        EXPECT_TRUE(setup.get());

        // An abandoned mutex would give WAIT_ABANDONED here, so this shows that the set-up lock
        // released it properly even after taking over from a killed holder.
        EXPECT_EQ(WaitForSingleObject(mutex.Get(), 0), WAIT_OBJECT_0) << "given back, not abandoned";
        // The successful wait made this thread the owner, so it has to give the mutex back.
        ReleaseMutex(mutex.Get());
    }
}

TEST_F(Locks, SetupFailsWhenItsMutexCannotBeMade) {
    const CSmartHandle blocked = BlockName(m_board);
    // The constructor throws, so no set-up can go on without the protection of the lock.
    EXPECT_THROW(SetupLock(m_board.c_str()), HResultError);
}

}  // namespace
}  // namespace kx
