/*
 * Checks the queue that stands between a source and one reader: how many frames it keeps, which
 * ones a take returns and when a frame is marked as a break. The first test drives MReader
 * directly, and the others go through the source, where a put offers the frame to each reader and
 * a get takes from one. The texts compared are start times, with "!" for a break, so a lost frame
 * shows both as a missing number and as a mark on the next frame taken.
 */
#include "framework/reader.h"

#include "fixture.h"

namespace kx::test {
namespace {

using Reader = SourceFixture;

// With 1, 2 and 3 queued, Newest returns 3 marked, since 1 and 2 were passed over, and the
// following 4 is plain. OldestAndClear returns 1 plain but throws away 2 and 3, so there the mark
// falls on 4. Peek and Oldest lose nothing and mark nothing.
TEST_F(Reader, EachTakeModeLeavesItsOwnRemainder) {
    const struct {
        TakeMode mode;
        const char* taken;
        int left;
        const char* next;
    } cases[] = {
        {TakeMode::Newest, "3!", 0, "4"},
        {TakeMode::Peek, "1", 3, "1"},
        {TakeMode::Oldest, "1", 2, "2"},
        {TakeMode::OldestAndClear, "1", 0, "4!"},
    };
    for (const auto& [mode, expected, left, next] : cases) {
        SCOPED_TRACE(static_cast<int>(mode));
        const auto reader = MakeAutoObj<MReader>(8, false);
        const auto take = [&](TakeMode _mode) {
            TakenFrame taken;
            return reader->TakeFrame(_mode, 0, taken) == WaitEnd::Ready ? Describe(taken.frame) : "none";
        };
        // The first frame a reader takes is marked in any case. Taking 0 beforehand uses that mark
        // up, so later ones come from the mode under test.
        reader->PutFrame(*Picture(0), false);
        EXPECT_EQ(take(TakeMode::Oldest), "0!");
        for (const int number : {1, 2, 3}) reader->PutFrame(*Picture(number), false);

        EXPECT_EQ(take(mode), expected);
        EXPECT_EQ(reader->GetCount(), left);
        reader->PutFrame(*Picture(4), false);
        EXPECT_EQ(take(TakeMode::Oldest), next);
    }
}

TEST_F(Reader, OnlyAFrameWithAnEventAndNoMediaIsAnEventFrame) {
    EXPECT_TRUE(KXFrame_IsEvent(runtime.MakeEventFrame().Get()));
    EXPECT_FALSE(KXFrame_IsEvent(runtime.MakeFrame().Get()));

    const Frame picture = Picture(0);
    // An event on a frame that has a picture does not make it an event frame.
    runtime.Control().SetEvent(picture.Get(), L"event", L"");
    EXPECT_FALSE(KXFrame_IsEvent(picture.Get()));

    const Frame sound = runtime.MakeEventFrame();
    // Four 16-bit values are eight bytes, two samples for each channel, and do not count as media
    // yet. Four bytes more do.
    PutAudio(sound, {.channels = 2, .sampleRate = 48000, .bitsPerSample = 16}, std::vector<int16_t>(4));
    EXPECT_TRUE(KXFrame_IsEvent(sound.Get())) << "eight bytes are not yet audio";
    PutAudio(sound, {.channels = 2, .sampleRate = 48000, .bitsPerSample = 16}, std::vector<int16_t>(2));
    EXPECT_FALSE(KXFrame_IsEvent(sound.Get()));
}

// A missing, empty or negative option falls back to four buffers, so of five frames 2 to 5 stay. A
// number too large to hold acts as a large limit, not as an error. Option names ignore case and
// must match whole, so no_buffers is not taken for buffers. A bare sync_reader keeps one frame
// whatever the setting says, and a setting below 1 counts as 1.
TEST_F(Reader, LimitComesFromTheOptionsOrTheSetting) {
    const struct {
        const wchar_t* options;
        const wchar_t* setting;
        const char* kept;
    } cases[] = {
        {nullptr, nullptr, "2! 3 4 5"},
        {L"buffers=", nullptr, "2! 3 4 5"},
        {L"buffers=-2", nullptr, "2! 3 4 5"},
        {L"buffers=99999999999999999999", nullptr, "1! 2 3 4 5"},
        {L"buffers = '3'", nullptr, "3! 4 5"},
        {L"no_buffers buffers=\"2\" sync_reader", nullptr, "4! 5"},
        {L"Sync_Reader", L"3", "5!"},
        {nullptr, L"3", "3! 4 5"},
        {nullptr, L"0", "5!"},
        {nullptr, L"-1", "5!"},
    };
    for (const auto& [options, setting, kept] : cases) {
        // The source is shared by the cases and a setting stays on it, so the rows without one
        // have to come first. Readers of earlier rows stay open too, each with its own queue.
        if (setting) source->props->SetAttribute(L"output.buffers", std::wstring(setting));
        const LONGLONG id = AddReader(options);
        PutRange(1, 5);
        EXPECT_EQ(Drain(id), kept) << View(options).data() << ", " << View(setting).data();
    }
}

TEST_F(Reader, SlowReaderLosesOldestFrameAndDisturbsNoOther) {
    const LONGLONG slow = AddReader(L"buffers=2");
    const LONGLONG fast = AddReader(L"buffers=8");
    Put(1);
    EXPECT_EQ(Drain(slow), "1!");
    PutRange(2, 4);
    // Frame 2 was dropped to make room for 4, so the mark is on 3, the first one after the gap.
    EXPECT_EQ(Drain(slow), "3! 4");
    EXPECT_EQ(Drain(fast), "1! 2 3 4");
}

TEST_F(Reader, EventFramesAreNeverDroppedAndAreSkippedUnlessAskedFor) {
    const LONGLONG withEvents = AddReader(L"buffers=1");
    const LONGLONG without = AddReader(L"buffers=1");
    PutEvent(1);
    Put(2);
    PutEvent(3);
    Put(4);
    // Events do not count towards the limit of one: 2 gives way to 4, while 1 and 3 stay. The loss
    // came before the first take, so it shares that take's mark on frame 1 and 4 stays plain.
    EXPECT_EQ(Drain(withEvents, L"get_events"), "1! 3 4");

    Frame frame;
    ASSERT_EQ(Get(without, frame, -1), S_OK);
    EXPECT_EQ(Describe(frame), "4!") << "the break outlives the skipped events";

    PutEvent(5);
    Put(6);
    ASSERT_EQ(Get(without, frame, 0), S_OK);
    EXPECT_EQ(Describe(frame), "6") << "a get that does not wait still skips what is queued";
    PutEvent(7);
    // Skipping the event leaves the queue empty, so the get times out and hands out no frame.
    EXPECT_EQ(Get(without, frame, 0), kTimeout);
    EXPECT_FALSE(frame);
}

TEST_F(Reader, EveryWayOfLosingFramesMarksTheNextAsABreak) {
    const LONGLONG id = AddReader();
    Put(0);
    // Uses up the mark of the first frame, so that those below come from the losses.
    Drain(id);

    PutRange(1, 3);
    // The option takes the newest frame and discards 1 and 2.
    EXPECT_EQ(Drain(id, L"FLUSH_READER"), "3!");

    Put(4);
    EXPECT_EQ(source->Source_FlushAll(), S_OK);
    Put(5);
    EXPECT_EQ(Drain(id), "5!");

    PutRange(6, 8);
    runtime.FailOnce(RuntimeCall::FrameConvert, E_OUTOFMEMORY);
    Frame frame;
    // Frame 6 had already left the queue when its conversion failed. It is lost, and 7 carries the
    // mark.
    EXPECT_EQ(Get(id, frame), E_OUTOFMEMORY);
    EXPECT_FALSE(frame);
    EXPECT_EQ(Drain(id), "7! 8");
}

TEST_F(Reader, PutSharesTheFrameAndEachTakeGetsAStampedCopy) {
    const LONGLONG id = AddReader();
    const Frame original = Picture(1);
    PixelsOf(original)[5] = 0x5A;
    source->Source_PutFrame(original.Get());
    PutRange(2, 3);
    // Must be read before the first take, as that is where the copying happens.
    EXPECT_EQ(runtime.CallCount(RuntimeCall::FrameConvert) + runtime.CallCount(RuntimeCall::Clone), 0);

    Frame copy;
    ASSERT_EQ(Get(id, copy), S_OK);
    EXPECT_EQ(PixelsOf(copy)[5], 0x5A);
    EXPECT_EQ(Describe(copy), "1!");
    // The queued frame is shared, so the break mark may go only on the copy. Otherwise another
    // reader would see this one's mark.
    EXPECT_EQ(Describe(original), "1");
    // Frames 2 and 3 were still queued behind the one taken.
    EXPECT_EQ(NumberOf(copy, L"_reader_deq_"), 2);
    EXPECT_GE(NumberOf(copy, L"AFPT"), 0);
    EXPECT_GE(NumberOf(copy, L"WAIT"), 0);

    source.Release();
    // The source gave up the queued 2 and 3, which leaves the original and the copy.
    EXPECT_EQ(runtime.FramesAlive(), 2) << "only the test's own";
}

}  // namespace
}  // namespace kx::test
