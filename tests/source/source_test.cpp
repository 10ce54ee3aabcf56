#include <vector>

#include "fixture.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

class Source : public SourceFixture {
protected:
    // Returns once the get is inside the source. It holds no reference.
    std::future<HRESULT> StartGet(LONGLONG _id) {
        // Taken before the thread starts, since afterwards the new start might already be
        // included.
        const int starts = source->starts;
        // A counted pointer in the lambda would keep the source alive and turn the release in
        // LastReleaseAbortsEveryWait into one of several.
        auto get = std::async(std::launch::async, [raw = source.Get(), _id]() mutable {
            Frame frame;
            return raw->SourceFrameGetEx(&_id, frame.Put(), kAnHour, nullptr);
        });
        EXPECT_TRUE(Eventually([&] { return source->starts > starts; }));
        return get;
    }
};

TEST_F(Source, CallsWithoutAnIdShareTheDefaultReaderUntilItIsRemoved) {
    const CComBSTR remove(L"Remove_Reader");
    Frame frame;
    // Removing does not first create the default reader. The next call without an id does, and
    // although it times out, the reader stays and collects frames 1 and 2.
    EXPECT_EQ(source->SourceFrameGet(frame.Put(), 0, remove.Get()), kNotFound);
    EXPECT_EQ(source->SourceFrameGet(frame.Put(), 0, nullptr), kTimeout);
    PutRange(1, 2);
    ASSERT_EQ(source->SourceFrameGet(frame.Put(), 0, nullptr), S_OK);
    EXPECT_EQ(Describe(frame), "1!");

    EXPECT_EQ(source->SourceFrameGet(frame.Put(), 0, remove.Get()), S_OK);
    // S_FALSE shows that the frame found no reader. The get that follows makes the default reader
    // anew, so frame 4 is accepted but 3 is gone.
    EXPECT_EQ(Put(3), S_FALSE);
    EXPECT_EQ(source->SourceFrameGet(frame.Put(), 0, nullptr), kTimeout);
    EXPECT_EQ(Put(4), S_OK);
}

TEST_F(Source, BadArgumentsAreRefusedAndMakeNoReader) {
    Frame frame;
    EXPECT_EQ(Get(42, frame), kNotFound);
    EXPECT_EQ(source->SourceClose(42), kNotFound);
    EXPECT_EQ(source->SourceInit(nullptr), E_POINTER);
    EXPECT_EQ(source->SourceAVPropsGet(nullptr), E_POINTER);
    EXPECT_EQ(source->Source_PutFrame(nullptr), E_POINTER);
    // Had one of the refused calls left a reader behind, this put would answer S_OK.
    EXPECT_EQ(Put(1), S_FALSE);
    EXPECT_EQ(source->starts + source->closes, 0);
}

TEST_F(Source, ReadersStartTheDeviceAndTheLastOneClosesIt) {
    const LONGLONG first = AddReader();
    EXPECT_EQ(source->starts, 0) << "no frame was asked for";

    source->deviceResult = kNoCurrentDevice;
    LONGLONG second = 0;
    // The device's failure is passed on, but the reader exists and its id is set. That is why the
    // close of the first reader below is not yet the last.
    EXPECT_EQ(source->SourceInit(&second), kNoCurrentDevice);
    Frame frame;
    EXPECT_EQ(Get(first, frame, kAnHour), kNoCurrentDevice);

    EXPECT_EQ(source->SourceClose(first), S_FALSE);
    EXPECT_EQ(source->closes, 0);
    // Closing the last reader closes the device, and the result is then the device's own.
    EXPECT_EQ(source->SourceClose(second), kNoCurrentDevice);
    EXPECT_EQ(source->closes, 1);
}

TEST_F(Source, GetWaitsOutItsTime) {
    const LONGLONG id = AddReader();
    Frame frame;
    // Times are in units of 100 ns: -1 stands for a wait of at least one second, and 300'000 is 30
    // ms.
    for (const auto& [timeout, least] : {std::pair{-1LL, 10'000'000}, {300'000, 300'000}}) {
        const MClock clock;
        EXPECT_EQ(Get(id, frame, timeout), kTimeout);
        EXPECT_GE(clock.GetTime(), least);
    }
    Put(1);
    // With -2 the get succeeds without handing out the frame, which stays queued for the next
    // call.
    EXPECT_EQ(Get(id, frame, -2), S_OK);
    EXPECT_FALSE(frame);
    // The largest timeout must not overflow into a moment already past when it is turned into a
    // deadline.
    EXPECT_EQ(Get(id, frame, INT64_MAX), S_OK);
    EXPECT_TRUE(frame);
}

TEST_F(Source, PropertiesAreThoseOfTheLastMediaFrameSinceInit) {
    AVProps props{};
    EXPECT_EQ(source->SourceAVPropsGet(&props), kNoCurrentDevice);
    Put(1);
    PutEvent(2);
    ASSERT_EQ(source->SourceAVPropsGet(&props), S_OK);
    // The event frame that came after the picture has no media and must not replace its
    // properties. They are kept even though no reader exists.
    EXPECT_EQ(props.video.width, 16);

    LONGLONG id = 0;
    EXPECT_EQ(source->SourceInit(&id), S_OK);
    // Making a reader with SourceInit forgets the properties until the next media frame arrives.
    EXPECT_EQ(source->SourceAVPropsGet(&props), kNoCurrentDevice);
}

TEST_F(Source, OlderInterfaceTakesAFlagsWordAndAnswersFailureWithFalse) {
    IMSource_I& older = *source;
    LONGLONG id = 0;
    // The reader made with this flags word keeps two frames, so of 1 to 3 the first one taken is
    // 2.
    EXPECT_EQ(older.SourceFrameGetEx(&id, 0, nullptr, 0x0200), S_OK);
    PutRange(1, 3);
    CComPtr<IMFrame> frame;
    ASSERT_EQ(older.SourceFrameGetEx(&id, 0, frame.Put(), 0), S_OK);
    EXPECT_EQ(Describe(Need<IKXFrame>(frame.Get())), "2!");

    EXPECT_EQ(older.SourceFrameGetEx(&id, 0, nullptr, -1), S_OK);
    // After the call with -1, frame 3 can no longer be had. This interface reports that as S_FALSE
    // where the newer one returns an error code, so callers have to look at the frame as well.
    EXPECT_EQ(older.SourceFrameGetEx(&id, 0, frame.Put(), 0), S_FALSE);
    EXPECT_EQ(older.SourceFrameGet(0, frame.Put(), 0), S_FALSE);
    EXPECT_FALSE(frame);
}

TEST_F(Source, WaitEndsWithAFrameOrWithTheReadersClose) {
    const LONGLONG id = AddReader();
    auto served = StartGet(id);
    // A flush empties the queues but does not end a wait. Only the put after it does.
    source->Source_FlushAll();
    Put(1);
    EXPECT_EQ(served.get(), S_OK);

    auto closed = StartGet(id);
    source->SourceClose(id);
    EXPECT_EQ(closed.get(), E_ABORT);
}

// Its close comes after the get has found the reader, and before the get has started the device.
TEST_F(Source, GetWhoseReaderIsClosedBeforeTheStartAnswersFalseAtOnce) {
    const OpenLog log;
    // While the gate is held, the holder's get is stuck in the device start. The second get can
    // add its reader but cannot get past the start, which is the gap the close has to hit.
    std::unique_lock held(source->startGate);
    auto holder = StartGet(AddReader());
    auto get = std::async(std::launch::async, [raw = source.Get()] {
        LONGLONG id = 0;
        Frame frame;
        return raw->SourceFrameGetEx(&id, frame.Put(), kAnHour, nullptr);
    });
    ASSERT_TRUE(log.WaitFor("Add New Reader:", 2));
    const std::string added = log.Lines("Add New Reader:").at(1).message;
    const auto id = static_cast<LONGLONG>(std::stoull(added.substr(added.find(':') + 1), nullptr, 16));
    auto close = std::async(std::launch::async, [raw = source.Get(), id] { return raw->SourceClose(id); });
    // A get without a frame and without a timeout works as a probe: it does not start the device,
    // and kNotFound shows that the close has taken the reader out. Only then may the gate open.
    ASSERT_TRUE(Eventually([&] {
        LONGLONG probe = id;
        return source->SourceFrameGetEx(&probe, nullptr, 0, nullptr) == kNotFound;
    }));
    held.unlock();

    EXPECT_EQ(get.get(), S_FALSE);
    // S_FALSE because the holder's reader is still there, so the device stays open.
    EXPECT_EQ(close.get(), S_FALSE);
    source->Source_FlushAll();
    Put(1);
    EXPECT_EQ(holder.get(), S_OK);
}

TEST_F(Source, LastReleaseAbortsEveryWait) {
    for (int round = 0; round < 20; ++round) {
        source = MakeObject<PlainSource>();
        const LONGLONG shared = AddReader();
        // Two gets share a reader and the third makes the default one, so the abort has to reach
        // several waiters on one queue as well as separate queues.
        std::future<HRESULT> gets[] = {StartGet(shared), StartGet(shared), StartGet(0)};
        source.Release();
        for (auto& get : gets) EXPECT_EQ(get.get(), E_ABORT);
    }
}

TEST_F(Source, UnderLoadNoGetFailsAndEveryGapIsMarked) {
    constexpr int kLast = 5000;
    const auto read = [&](LONGLONG _id) {
        // Starting from -1 makes the first possible frame, 1, count as a gap, which fits the mark
        // on a reader's first frame. The loop does end: the last frame has no newer one that could
        // push it out.
        for (LONGLONG previous = -1; previous < kLast;) {
            Frame frame;
            ASSERT_EQ(Get(_id, frame, kAnHour), S_OK);
            const MFrameTime time = InfoOf(frame).time;
            ASSERT_GT(time.start, previous);
            // Checked both ways: a gap without a mark fails, and so does a mark without a gap.
            ASSERT_EQ((time.flags & kFrameBreak) != 0, time.start != previous + 1) << time.start;
            previous = time.start;
        }
    };
    std::vector<std::future<void>> readers;
    for (const wchar_t* options : {L"buffers=1", L"buffers=2", L"buffers=50"}) {
        // AddReader is evaluated on this thread before the new one starts, so the readers exist
        // before the first put.
        readers.push_back(std::async(std::launch::async, read, AddReader(options)));
    }
    PutRange(1, kLast);
}

}  // namespace
}  // namespace kx::test
