/*
 * Exercises a queue that passes frames to a callback on a thread of its own. The fixture is itself
 * the queue: OnActiveDeq notes each frame's start time and then blocks until m_proceed is set, so
 * a test can hold the queue full and choose what the callback answers.
 */
#include "framework/output_queue.h"

#include <gtest/gtest.h>

#include <future>

#include "runtime/frames.h"
#include "support/sim_runtime.h"
#include "support/wait.h"

namespace kx {
namespace {

using Numbers = std::vector<int64_t>;

// Frames are told apart by their start time. The callback stands still until m_proceed is set.
class OutputQueue : public testing::Test, public CDeqActive {
protected:
    OutputQueue() : OutputQueue(XMLParse::CreateNode()) {}
    // The callback must be let go first, or DeqFree would wait for it forever. DeqFree must finish
    // here, before the members that the callback uses are destroyed.
    ~OutputQueue() override {
        m_proceed.Set();
        DeqFree();
    }

    // A positive result is the number of frames then queued. A timeout of 0 does not wait for
    // room, and -1 waits as long as it takes.
    int Put(int64_t _number, int64_t _timeout = 0) {
        auto frame = m_runtime.MakeFrame();
        test::SetTime(frame, {.start = _number});
        return DeqPutRT(std::move(frame), _timeout);
    }

    // Leaves frame 0 in the callback, and the frames 1 and 2 in a queue that is full.
    void FillUp(Overflow _overflow) {
        DeqSetMinMax(0, 2, _overflow);
        ASSERT_EQ(Put(0), 1);
        ASSERT_TRUE(Saw({0}));
        ASSERT_EQ(Put(1), 1);
        ASSERT_EQ(Put(2), 2);
    }

    bool Saw(const Numbers& _numbers) {
        return test::Eventually([&] {
            const std::lock_guard guard(m_seenLock);
            return m_seen == _numbers;
        });
    }

    test::SimRuntime m_runtime;
    XMLParse::XMLNodePtr m_figures;
    Event m_proceed{EventReset::Manual};
    std::atomic<HRESULT> m_nextAnswer = S_OK;

private:
    explicit OutputQueue(const XMLParse::XMLNodePtr& _figures) : CDeqActive(_figures), m_figures(_figures) {}

    HRESULT OnActiveDeq(IKXFrame* _frame, int) override {
        {
            const std::lock_guard guard(m_seenLock);
            m_seen.push_back(KXFrame_TimeGet(_frame).start);
        }
        m_proceed.Wait(INFINITE);
        return m_nextAnswer.exchange(S_OK);
    }

    CriticalSection m_seenLock;
    Numbers m_seen;
};

TEST_F(OutputQueue, FullQueueDropsTheOldestOrTheNewFrame) {
    FillUp(Overflow::DropOldest);
    EXPECT_EQ(Put(3), 2);
    DeqSetMinMax(0, 2, Overflow::DropNew);
    EXPECT_EQ(Put(4, 10'000), kDropped);
    EXPECT_EQ(m_figures->GetAttribute<int>(L"buffer.overflow"), 1);
    m_proceed.Set();
    EXPECT_TRUE(Saw({0, 2, 3}));
}

TEST_F(OutputQueue, ThreadStartsAtTheMinimumAndThenDrainsTheQueue) {
    m_proceed.Set();
    DeqSetMinMax(3, 0, Overflow::DropNew);
    for (int number = 1; number <= 3; ++number) EXPECT_EQ(Put(number), number);
    EXPECT_TRUE(Saw({1, 2, 3}));
    EXPECT_FALSE(DeqFree());
}

TEST_F(OutputQueue, RepeatedFrameComesBeforeLaterOnesAndAWaitingPutGetsRoom) {
    FillUp(Overflow::DropNew);
    auto put = std::async(std::launch::async, [&] { return Put(3, -1); });
    // Frame 0 goes back to the front and is seen twice. The second time it is answered with S_OK,
    // because OnActiveDeq uses m_nextAnswer up.
    m_nextAnswer = kRepeatFrame;
    m_proceed.Set();
    EXPECT_GT(put.get(), 0);
    EXPECT_TRUE(Saw({0, 0, 1, 2, 3}));
}

TEST_F(OutputQueue, AbortEmptiesTheQueue) {
    FillUp(Overflow::DropNew);
    m_nextAnswer = E_ABORT;
    m_proceed.Set();
    // If it comes before the abort, frame 3 waits for room that the emptying brings; if after, it
    // finds an empty queue. Either way it outlives frames 1 and 2.
    EXPECT_GT(Put(3, -1), 0);
    EXPECT_TRUE(Saw({0, 3}));
}

TEST_F(OutputQueue, FreeRefusesPutsUntilTheCallbackHasReturned) {
    FillUp(Overflow::DropNew);
    auto freed = std::async(std::launch::async, [&] { return DeqFree(); });
    // Frame 3 is refused whether it was already waiting when DeqFree began or came later.
    EXPECT_EQ(Put(3, -1), kStopped);
    m_proceed.Set();
    EXPECT_TRUE(freed.get());
    EXPECT_EQ(m_runtime.FramesAlive(), 0);
    EXPECT_EQ(Put(4), 1);
    EXPECT_TRUE(Saw({0, 4}));
}

}  // namespace
}  // namespace kx
