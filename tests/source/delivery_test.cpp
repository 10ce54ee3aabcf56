/*
 * Checks what a put does when a reader is full, when there is no reader and when the source is
 * closed. A test sets attributes, adds readers, puts frames and then reads the outcome from the
 * returned result and from the statistics under the stat node. Puts that have to block run on a
 * second thread, and the log tells the test when such a put is really waiting, so that the event
 * meant to end the wait cannot come too early.
 */
#include <functional>

#include "fixture.h"
#include "framework/pull_stats.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

// Without the live flag a put may wait for a full sync_reader under the default settings, while a
// live one needs put_wait=2.
constexpr uint32_t kNotLive = 0;

class Delivery : public SourceFixture {
protected:
    Delivery() { Renew(); }

    // A fresh source drops the readers, settings and counts of the case before. The stat node has
    // to be added by hand because a put does not create it.
    void Renew() {
        source = MakeObject<PlainSource>();
        source->props->AddNode(L"stat");
    }
    void Configure(const wchar_t* _settings) { source->props->SetAttributesFromText(_settings); }
    // The default "none" tells an attribute that is absent from one that holds 0.
    std::wstring Stat(const std::wstring& _name) {
        return source->props->GetAttribute<std::wstring>(L"stat::pull." + _name, L"none");
    }

    // Returns once the put has written that it waits.
    std::future<HRESULT> StartPut(const OpenLog& _log, const char* _line, int _number) {
        // Earlier puts may have logged the same line. Counting after the thread has started could
        // include the new line and then wait for one that never comes.
        const size_t count = _log.Count(_line);
        // The put reads the source member on its own thread, so the source must not be renewed
        // until the future has finished. A deferred launch would not run before get() and the wait
        // below would fail.
        auto put = std::async(std::launch::async, [this, _number] { return Put(_number, kNotLive); });
        EXPECT_TRUE(_log.WaitFor(_line, count + 1));
        return put;
    }
};

TEST_F(Delivery, StatisticsListEveryReaderInTheOrderOfTheIds) {
    const LONGLONG deep = AddReader(L"buffers=3");
    const LONGLONG shallow = AddReader(L"buffers=1");
    Put(1, kFrameLive | kFrameBreak);
    Put(2, kFrameLive | kFrameBreak | kFrameDuplicate);
    PutRange(3, 4);
    EXPECT_EQ(Stat(L"readers"), L"2");
    // Ids need not rise in the order of adding, so the expected lists follow whichever id is
    // smaller. Of four frames the deep reader keeps 3 and drops 1, the shallow one keeps 1 and
    // drops 3, which makes 4 in total.
    EXPECT_EQ(Stat(L"buffers"), deep < shallow ? L"3, 1" : L"1, 3");
    EXPECT_EQ(Stat(L"dropped"), deep < shallow ? L"1, 3" : L"3, 1");
    EXPECT_EQ(Stat(L"frames_dropped"), L"4");
    // Two frames came in with the break flag, but the second is also a duplicate and is not
    // counted.
    EXPECT_EQ(Stat(L"breaks_in"), L"1");
    EXPECT_NE(Stat(L"delay").find(L", "), std::wstring::npos);
    // Values are rounded to three decimals and lose trailing zeros down to one: 1.2346 becomes
    // 1.235 and 0.0001 becomes 0.0.
    EXPECT_EQ(Doubles2Str(std::vector{-1.0, 100.0, 0.5, 1.2346, 0.0001}), L"-1.0, 100.0, 0.5, 1.235, 0.0");

    source->SourceClose(deep);
    source->SourceClose(shallow);
    Put(5);
    EXPECT_EQ(Stat(L"readers"), L"0");
    for (const wchar_t* list : {L"buffers", L"delay", L"dropped"}) EXPECT_EQ(Stat(list), L"none");

    source->props->RemoveNode(L"stat");
    Put(6);
    EXPECT_FALSE(source->props->GetNode(L"stat"));
}

TEST_F(Delivery, SettingsAndFlagsDecideWhetherAFullReaderIsWaitedFor) {
    const struct {
        const wchar_t* settings;
        const wchar_t* options;
        uint32_t flags;
        bool waits;
    } cases[] = {
        {L"", L"sync_reader", kFrameLive, false},
        {L"pull_mode.put_wait=1", L"sync_reader", kFrameLive, false},
        {L"pull_mode.put_wait=2", L"sync_reader", kFrameLive, true},
        {L"pull_mode.put_wait=2", L"buffers=1", kFrameLive, false},
        {L"pull_mode.put_wait=2", L"sync_reader buffers=2", kFrameLive, false},
        {L"", L"sync_reader", kNotLive, true},
        {L"pull_mode.cycles_before_disconnect=0", L"sync_reader", kNotLive, false},
    };
    for (const auto& [settings, options, flags, waits] : cases) {
        SCOPED_TRACE(testing::Message() << settings << ", " << options << ", " << flags);
        Renew();
        // The setting is in milliseconds and is added to the time limit. Minus five seconds
        // outweighs the frame's share, so a put that decides to wait gives up at once and is still
        // counted as a timeout.
        Configure(L"pull_mode.wait_till_get=-5000");
        Configure(settings);
        AddReader(options);
        Put(1, flags);
        // The first put filled the reader's only place, so this one meets it full. Giving up is no
        // failure: the oldest frame goes and the result stays S_OK.
        EXPECT_EQ(Put(2, flags), S_OK);
        // The statistic counts readers that are waited for. A sync_reader adds nothing to it when
        // the settings or the flags rule out waiting, or when it asks for two buffers.
        EXPECT_EQ(Stat(L"sync_readers"), waits ? L"1" : L"0");
        EXPECT_EQ(Stat(L"sync_timeout"), waits ? L"1" : L"none");
    }
}

TEST_F(Delivery, StalledReaderIsGivenUpOnUntilItTakesAgain) {
    Configure(L"pull_mode.put_wait=2 pull_mode.cycles_before_disconnect=3 pull_mode.wait_till_get=1");
    const LONGLONG id = AddReader(L"sync_reader");
    Put(0);
    Drain(id);
    PutRange(1, 10);
    // Frame 1 finds room, 2 to 4 time out, and after these three cycles frames 5 to 10 no longer
    // wait.
    EXPECT_EQ(Stat(L"sync_timeout"), L"3");
    // A break with a pause is waited for even though the reader was given up on.
    Put(11, kFrameLive | kFrameBreak | kFramePause);
    EXPECT_EQ(Stat(L"sync_timeout"), L"4");
    EXPECT_EQ(Drain(id), "11!");
    PutRange(12, 13);
    // The take restored the waiting: 12 finds room and 13 times out once more.
    EXPECT_EQ(Stat(L"sync_timeout"), L"5");
}

TEST_F(Delivery, TimeLimitIsTwoThirdsOfTheFramePlusTheSetting) {
    const OpenLog log;
    Configure(L"pull_mode.put_wait=1 pull_mode.wait_till_get=5");
    AddReader(L"sync_reader");
    const Frame frame = Picture(0);
    // Times are in units of 100 ns, so the frame lasts 30 ms. Two thirds are 20 ms, and 5 ms from
    // the setting make 0.025 s. The new time carries no live flag, which put_wait=1 needs in order
    // to wait.
    SetTime(frame, {.start = 100'000, .stop = 400'000});
    source->Source_PutFrame(frame.Get());
    source->Source_PutFrame(frame.Get());
    EXPECT_TRUE(log.Contains("FILE WAIT:0.025/")) << log.Text();
}

TEST_F(Delivery, WaitForRoomEndsWithATakeACloseOrAnInterruption) {
    const OpenLog log;
    LONGLONG id = 0;
    Frame frame;
    // The actions capture by reference, so each acts on the source and id of its own round. The
    // result is S_OK while the reader still exists, and S_FALSE once the close has left nobody to
    // deliver to.
    const std::pair<std::function<void()>, HRESULT> cases[] = {
        {[&] { Get(id, frame); }, S_OK},
        {[&] { source->Source_FlushAll(); }, S_OK},
        {[&] { source->Source_InterruptPut(true); }, S_OK},
        {[&] { source->SourceClose(id); }, S_FALSE},
        {[&] { source->Source_CloseAll(); }, S_FALSE},
    };
    for (const auto& [end, result] : cases) {
        Renew();
        // The limit is an hour, so a put that returns was ended by the action and not by time.
        Configure(L"pull_mode.put_wait=1 pull_mode.wait_till_get=3600000");
        id = AddReader(L"sync_reader");
        Put(1);
        auto put = StartPut(log, "WAIT PREV (", 2);
        end();
        EXPECT_EQ(put.get(), result);
        EXPECT_EQ(Stat(L"sync_timeout"), L"none");
    }
}

TEST_F(Delivery, FrameThatIsNotLiveWaitsForAFirstReader) {
    const OpenLog log;
    Configure(L"pull_mode.put_wait=5");
    EXPECT_EQ(Put(1, kNotLive), S_FALSE);
    Configure(L"pull_mode.put_wait=2");
    EXPECT_EQ(Put(2, kFrameLive), S_FALSE);

    auto interrupted = StartPut(log, "WAIT START", 3);
    source->Source_InterruptPut(true);
    EXPECT_EQ(interrupted.get(), S_FALSE);
    EXPECT_EQ(Put(4, kNotLive), S_FALSE) << "the interruption lasts";
    source->Source_InterruptPut(false);

    // The first reader to arrive gets the very frame that was waiting for it.
    auto served = StartPut(log, "WAIT START", 5);
    const LONGLONG id = AddReader();
    EXPECT_EQ(served.get(), S_OK);
    EXPECT_EQ(Drain(id), "5!");

    source->SourceClose(id);
    // With its last reader closed, the source is back to waiting for a first one.
    auto closed = StartPut(log, "WAIT START", 6);
    source->Source_CloseAll();
    EXPECT_EQ(closed.get(), S_FALSE);
}

TEST_F(Delivery, ClosedSourceRefusesFramesUntilABreakAndReadersForGood) {
    source->Source_CloseAll();
    EXPECT_EQ(Put(1), kWrongState);
    // A break combined with a pause does not reopen the source. Only the plain break of frame 3
    // does, after which S_FALSE just means that there is no reader.
    EXPECT_EQ(Put(2, kFrameBreak | kFramePause), kWrongState);
    EXPECT_EQ(Stat(L"skipped_flush_eos"), L"2");
    EXPECT_EQ(Put(3, kFrameBreak), S_FALSE);
    EXPECT_EQ(Put(4), S_FALSE);

    Frame frame;
    // Reopening for frames does not readmit readers: this get is refused without waiting out its
    // hour and without starting the device.
    EXPECT_EQ(Get(0, frame, kAnHour), E_ABORT);
    EXPECT_EQ(source->starts, 0);
}

}  // namespace
}  // namespace kx::test
