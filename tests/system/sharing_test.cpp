/*
 * Puts several users on one simulated board: loops on channel pairs of their own, readers of one
 * channel, and another process that holds a channel. Each test builds its own Station first and
 * everything else after it, so that loops, readers and frames are gone when the Station's
 * destructor counts the frames still alive.
 */
#include <deque>

#include "support/loop.h"
#include "support/other_process.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

TEST(Sharing, FourLoopsOnOneBoardDoNotDisturbEachOther) {
    Station station;
    // A deque, because running keeps pointers to the loops: emplace_back and pop_front leave the
    // other elements where they are, while a growing vector would move them.
    std::deque<Loop> loops;
    std::vector<Loop*> running;
    // Each pair starts while the earlier ones are on air, in formats of one frame rate.
    for (const eMVideoFormat format : {eMVF_HD1080_50i, eMVF_PAL, eMVF_HD1080_25p, eMVF_2K_DCI_25p}) {
        // Channels count from zero and connectors from one: the third loop finds two in the deque,
        // so first is 4, and it plays on NTV2_CHANNEL5 and captures on NTV2_CHANNEL6, over a cable
        // from Sdi(5) to Sdi(6).
        const int first = 2 * static_cast<int>(loops.size());
        const auto out = static_cast<NTV2Channel>(first);
        const auto in = static_cast<NTV2Channel>(first + 1);
        station.rig.Cable(Sdi(first + 1), Sdi(first + 2));
        const Capture capture(station.module, in);
        running.push_back(&loops.emplace_back(station.rig, station.runtime, Playout(station.module, out), out, capture,
                                              in, capture.Format(format)));
        Loop::Run(running, 8);
    }
    // And each stops while the others go on.
    while (!loops.empty()) {
        Loop::Run(running, 8);
        EXPECT_EQ(loops.front().Findings(), "") << loops.size() << " loops left";
        // The pointer goes before its loop does, or the next Run would follow it to a destroyed
        // object.
        running.erase(running.begin());
        loops.pop_front();
    }
}

TEST(Sharing, AStalledReaderCostsTheOthersNothingAndIsToldOfItsLoss) {
    Station station;
    station.rig.Generate(Sdi(1), {NTV2_FORMAT_625_5000});
    Capture first(station.module, NTV2_CHANNEL1);
    Capture second = first.AnotherReader();
    Capture stalled = first.AnotherReader();
    for (Capture* reader : {&first, &second, &stalled}) ASSERT_EQ(reader->Start(), S_OK);
    uint32_t number = PatternOf(StepToAFrame(station.rig, NTV2_CHANNEL1, stalled));
    for (Capture* reader : {&first, &second}) ASSERT_EQ(PatternOf(reader->Next()), number);

    const uint32_t lastOfStalled = number;
    while (number < lastOfStalled + 100) {
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
        ++number;
        for (Capture* reader : {&first, &second}) {
            const Frame frame = reader->Next();
            ASSERT_EQ(PatternOf(frame), number);
            ASSERT_FALSE(IsBreak(frame));
        }
    }
    const Frame late = stalled.Next();
    // The number right after the last one would mean that nothing was lost: after 7, frame 8 fails
    // and 9 passes.
    EXPECT_GT(PatternOf(late), lastOfStalled + 1);
    EXPECT_TRUE(IsBreak(late));
}

TEST(Sharing, AChannelOfAnotherProcessIsRefusedUntilThatIsKilled) {
    const Station station;
    const std::string board = OwnBoardName(0);
    OtherProcess holder(L"channel_holder.exe \"" + std::wstring(board.begin(), board.end()) + L'"');
    ASSERT_TRUE(holder.Holds());

    const Capture capture(station.module, NTV2_CHANNEL2);
    const Playout playout(station.module, NTV2_CHANNEL1);
    const Frame frame = station.runtime.MakeFrame(eMVF_HD1080_50i);
    EXPECT_TRUE(playout.IsBusy(NTV2_CHANNEL1));
    EXPECT_EQ(capture.Select(NTV2_CHANNEL1), kDeviceBusy);
    EXPECT_EQ(playout.Put(frame.Get()), kChannelBusy);

    holder.Kill();
    EXPECT_FALSE(playout.IsBusy(NTV2_CHANNEL1));
    // The same playout that was refused must play now, without being built anew.
    EXPECT_EQ(playout.Put(frame.Get()), S_OK);
}

}  // namespace
}  // namespace kx::test
