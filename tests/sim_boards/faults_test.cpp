/*
 * Checks how the simulated board behaves when something goes wrong: calls made to fail, a lost
 * signal, stopped interrupts, an expired watchdog, a stream held by another owner and a rig that
 * is gone. Faults and board state are set through the rig, while the card is used as an
 * application would use it. What follows is read from return values, frame counters and the
 * pictures on the connectors.
 */
#include "ntv2devicescanner.h"
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

using namespace std::chrono_literals;

TEST(Faults, ATracedCallCanBeFailedInTheNextRun) {
    // A braced list is evaluated from left to right, so the results stand in the order of the
    // calls.
    const auto run = [](CNTV2Card& _card) {
        return std::vector<bool>{_card.EnableChannel(NTV2_CHANNEL1), _card.SetReference(NTV2_REFERENCE_INPUT1),
                                 _card.EnableChannel(NTV2_CHANNEL2)};
    };
    Workbench bench;
    run(bench.card);
    bench.rig.StartTrace();
    run(bench.card);
    const std::vector<TracedCall> trace = bench.rig.StopTrace();
    ASSERT_EQ(trace.size(), 3U);

    for (size_t i = 0; i < trace.size(); ++i) {
        std::vector<bool> expected(3, true);
        expected[i] = false;
        // The name alone is not enough, since EnableChannel comes twice: for i = 2 its second call
        // must fail and the first succeed. The fault is spent in one run, or the next round would
        // show two failures.
        bench.rig.FailOnce(trace[i].name, trace[i].nth);
        EXPECT_EQ(run(bench.card), expected);
    }
}

TEST(Faults, AFailedCallChangesNothingUntilTheFaultIsCleared) {
    Workbench bench;
    bench.rig.FailAlways("Connect");
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(bench.card.Connect(NTV2_XptSDIOut1Input, NTV2_XptSDIIn2));
    EXPECT_TRUE(bench.rig.State().routes.empty());
    bench.rig.ClearFaults();
    EXPECT_TRUE(bench.card.Connect(NTV2_XptSDIOut1Input, NTV2_XptSDIIn2));
    // Calls that were made to fail are counted too: two failed and one succeeded.
    EXPECT_EQ(bench.rig.CallCount("Connect"), 3U);
}

TEST(Faults, CapturePausesWithoutASignalOrInterrupts) {
    Workbench bench;
    bench.Loop(kSd);
    // Counts by difference, so frames captured before a change do not matter.
    const auto framesInTwoSteps = [&] {
        const ULWord before = bench.rig.Status(NTV2_CHANNEL2).processed;
        bench.rig.Step(2);
        return bench.rig.Status(NTV2_CHANNEL2).processed - before;
    };
    bench.rig.Step();
    bench.rig.Unplug(Sdi(2));
    EXPECT_EQ(framesInTwoSteps(), 0U);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), NTV2_FORMAT_UNKNOWN);

    // The new signal differs from the format the store was set up for, yet capture goes on by
    // itself, without a new start.
    bench.rig.Generate(Sdi(2), {kHd});
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kHd);
    EXPECT_EQ(framesInTwoSteps(), 2U);

    bench.rig.Change([](BoardState& _board) { _board.interruptsStopped = true; });
    EXPECT_EQ(framesInTwoSteps(), 0U);
}

// The timeout lies between 900 and 1100 ms. The kick starts it anew, so 1800 ms pass without
// effect, and it runs out in the last 200 ms. The board then no longer sees input 1, and connector
// 2 repeats it.
TEST(Faults, AWatchdogThatIsNotKickedBypassesTheBoard) {
    Workbench bench(DEVICE_ID_CORVID24);
    bench.rig.Generate(Sdi(1), {kSd});
    bench.card.SetSDIWatchdogTimeout(125'000'000);
    bench.card.SetSDIWatchdogEnable(true, 0);
    bench.rig.Advance(900ms);
    bench.card.KickSDIWatchdog();
    bench.rig.Advance(900ms);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI1), kSd);
    EXPECT_FALSE(bench.rig.Look(Sdi(2)));

    bench.rig.Advance(200ms);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI1), NTV2_FORMAT_UNKNOWN);
    // 2000 ms have passed at 25 frames a second, so the generator is at picture 50.
    EXPECT_EQ(Picture::PatternNumber(bench.PictureOn(Sdi(2))), 50U);
}

// Both numbers identify the owner: a release with the right first number but another second one is
// refused, and the stream stays taken.
TEST(Faults, TheStreamHasOneOwner) {
    Workbench bench;
    EXPECT_TRUE(bench.card.AcquireStreamForApplication(1, 100));
    EXPECT_FALSE(bench.card.AcquireStreamForApplication(2, 200));
    EXPECT_FALSE(bench.card.ReleaseStreamForApplication(1, 200));
    EXPECT_TRUE(bench.card.ReleaseStreamForApplication(1, 100));
    EXPECT_TRUE(bench.card.AcquireStreamForApplication(2, 200));
}

TEST(Faults, ACardOutlivesItsRigSafely) {
    CNTV2Card card;
    {
        Rig rig;
        EXPECT_FALSE(CNTV2DeviceScanner::GetDeviceAtIndex(0, card));
        rig.AddBoard(DEVICE_ID_CORVID1);
        rig.AddBoard(DEVICE_ID_KONAHDMI, "Mine");
        // Changes the first board only; the second must still be ready below.
        rig.Change([](BoardState& _board) { _board.ready = false; });
        EXPECT_FALSE(CNTV2Card(0).IsDeviceReady());

        NTV2DeviceInfo info;
        ASSERT_TRUE(CNTV2DeviceScanner::GetDeviceInfo(1, info) && CNTV2DeviceScanner::GetDeviceAtIndex(1, card));
        EXPECT_EQ(std::tuple(info.deviceID, info.deviceIdentifier), std::tuple(DEVICE_ID_KONAHDMI, "Mine"));
        EXPECT_TRUE(card.IsDeviceReady());
    }
    // The card stays bound to the board that went with the rig, so its calls fail from here on.
    EXPECT_FALSE(card.EnableChannel(NTV2_CHANNEL1));
}

}  // namespace
}  // namespace ntv2sim::test
