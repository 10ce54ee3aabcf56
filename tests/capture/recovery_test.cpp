// What goes wrong under a running capture: it goes on, says so, and marks each gap.
#include "aja/setup_lock.h"
#include "fixture.h"

namespace kx::test {
namespace {

const Generator kSd{NTV2_FORMAT_625_5000};

class Recovery : public CaptureTest {
protected:
    // Board and signal are in place before a test body runs, so each Host that a test opens meets
    // a running SD input on Sdi(1).
    Recovery() {
        AddBoard(DEVICE_ID_IO4KPLUS);
        rig.Generate(Sdi(1), kSd);
    }
};

// The log line is the point of synchronisation: only once the capture thread has reported the loss
// is the format lock asked for. Opening was set-up 1, so the returned signal is found in the first
// frame of set-up 2. That frame is a break and its time starts again at 0, while the one after it
// is an ordinary frame.
TEST_F(Recovery, LostSignalFreesTheFormatLockAndItsReturnIsABreak) {
    Host host = Open();
    EXPECT_FALSE(IsBreak(host.Next()));
    rig.Unplug(Sdi(1));
    ASSERT_TRUE(log.WaitFor("DetectAndLockInputFormat() FAILED hr=00000000"));
    EXPECT_EQ(AJALocker::IsFormatLocked(board, kSd.format, true), FormatLock::Free);

    rig.Generate(Sdi(1), kSd);
    const Frame frame = host.FirstOfSetup(2);
    EXPECT_TRUE(HasPictureOf(frame, kSd));
    EXPECT_TRUE(IsBreak(frame));
    EXPECT_EQ(InfoOf(frame).time.start, 0);
    EXPECT_FALSE(IsBreak(host.Next()));
}

TEST_F(Recovery, NewFormatIsFollowedUnderItsOwnLock) {
    Host host = Open();
    // The count is taken before the signal changes. Taken later, it could already include the call
    // for 1080i, and the wait below would then miss the moment inside that set-up.
    host.Next();
    // The second change comes in the middle of the set-up for the first.
    const uint64_t pixelFormatsSet = rig.CallCount("SetFrameBufferFormat");
    rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
    ASSERT_TRUE(rig.WaitForCalls("SetFrameBufferFormat", pixelFormatsSet + 1));
    rig.Generate(Sdi(1), {NTV2_FORMAT_720p_5994});

    // Set-up 1 was SD and set-up 2 was the interrupted one for 1080i, so the 720p picture belongs
    // to set-up 3.
    const Frame frame = host.FirstOfSetup(3);
    EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_HD720_5994p);
    EXPECT_TRUE(HasPictureOf(frame, {NTV2_FORMAT_720p_5994}));
    // The lock now carries the key of the new rate: a request for 59.94 finds its own key, and one
    // for the old 50 Hz format finds a foreign one.
    EXPECT_EQ(AJALocker::IsFormatLocked(board, NTV2_FORMAT_720p_5994, true), FormatLock::SameKey);
    EXPECT_EQ(AJALocker::IsFormatLocked(board, kSd.format, true), FormatLock::OtherKey);
}

TEST_F(Recovery, SignalWaitsWhileTheBoardIsHeldForAnotherRate) {
    // Holding the lock for a 59.94 format keeps the 50 Hz signal waiting. That SetVideoFormat was
    // not called shows that the board was left alone meanwhile, and the release alone lets the
    // capture go on.
    CAutoObj<AJALocker> other = AJALocker::LockFormat(board, NTV2_FORMAT_1080i_5994, true);
    Host host = Open();
    ASSERT_EQ(host.Start(), S_OK);
    ASSERT_TRUE(log.WaitFor("FORMAT LOCKED"));
    EXPECT_EQ(rig.CallCount("SetVideoFormat"), 0U);
    other.Release();
    EXPECT_TRUE(HasPictureOf(host.Next(), kSd));
}

TEST_F(Recovery, RingOrFrameStoreThatSomeoneChangedIsSetUpAgain) {
    Host host = Open();
    host.Next();
    // A second handle to the same board plays the other program. Each of the two interventions
    // costs one set-up, hence numbers 2 and 3.
    CNTV2Card(0).AutoCirculateStop(NTV2_CHANNEL1);
    EXPECT_TRUE(HasPictureOf(host.FirstOfSetup(2), kSd));
    CNTV2Card(0).SetFrameBufferFormat(NTV2_CHANNEL1, NTV2_FBF_10BIT_YCBCR);
    EXPECT_TRUE(HasPictureOf(host.FirstOfSetup(3), kSd));
}

TEST_F(Recovery, RefusedSetupIsLoggedAndTriedAgain) {
    size_t failures = 0;
    for (const char* call : {"AutoCirculateInitForInput", "AutoCirculateStart", "Connect"}) {
        // The failure is armed before Open(), so the new host's set-up runs into it. The log
        // covers the whole test, so the expected count grows with each pass: 1, 2, 3.
        rig.FailOnce(call);
        Host host = Open();
        EXPECT_TRUE(HasPictureOf(host.Next(), kSd)) << call;
        EXPECT_EQ(log.Count("SetupAndStartAutoCirculate() FAILED"), ++failures) << call;
    }
}

TEST_F(Recovery, FailedTransferIsNotDeliveredAndTheNextFrameIsABreak) {
    Host host = Open();
    host.Next();
    rig.FailOnce("AutoCirculateTransfer");
    const Frame frame = host.Next();
    EXPECT_TRUE(HasPictureOf(frame, kSd));
    EXPECT_TRUE(IsBreak(frame));
    EXPECT_FALSE(IsBreak(host.Next()));
    EXPECT_TRUE(log.Contains("AutoCirculateTransfer"));
}

TEST_F(Recovery, FrameThatTheRuntimeSpoilsIsLostAndTheNextIsABreak) {
    Host host = Open();
    uint32_t last = NumberOf(host.Next());
    for (const RuntimeCall call : {RuntimeCall::AVPropsSet, RuntimeCall::AudioPut, RuntimeCall::TimeSet}) {
        // One frame is lost per failure: if the last number was 5, frame 6 is spoiled and the host
        // gets 7, marked as a break.
        runtime.FailOnce(call);
        const Frame frame = host.Next();
        EXPECT_EQ(NumberOf(frame), last + 2);
        EXPECT_TRUE(IsBreak(frame));
        last = NumberOf(frame);
    }
}

class Starving : public Recovery {
protected:
    // Lets the board take in _frames frames while no runtime frame can be created, then ends the
    // failure so that the capture can fetch what the ring still holds.
    void Starve(int _frames) {
        runtime.FailAlways(RuntimeCall::FrameCreate);
        EXPECT_TRUE(rig.StepWhenWaiting(NTV2_CHANNEL1, _frames));
        runtime.StopFailing(RuntimeCall::FrameCreate);
    }
};

TEST_F(Starving, BoardKeepsFramesWhileTheRuntimeGivesNone) {
    Host host = Open();
    const uint32_t last = NumberOf(host.Next());
    // Two frames fit into the ring, so after the pause the numbers run on without a gap and no
    // frame is a break.
    Starve(2);
    for (uint32_t later = 1; later <= 3; ++later) {
        const Frame frame = host.Next();
        EXPECT_EQ(NumberOf(frame), last + later);
        EXPECT_FALSE(IsBreak(frame));
    }
    EXPECT_TRUE(log.Contains("cpMFFrame"));
}

// A full ring keeps the frames that it has, and the board drops those that come after them.
TEST_F(Starving, OverflowIsABreakOnTheFirstFrameAfterItsGapWhoseTimeCountsTheGap) {
    Host host = Open();
    Frame before = host.Next();
    Starve(10);
    Frame after = host.Next();
    constexpr int kRing = 7;
    // Walks through the frames that the ring held until the number jumps. The bound ends the walk
    // if there is no jump, and the check for a break after it then fails.
    for (int held = 0; held < kRing && NumberOf(after) == NumberOf(before) + 1; ++held) {
        EXPECT_FALSE(IsBreak(after)) << held;
        before = after;
        after = host.Next();
    }
    EXPECT_TRUE(IsBreak(after));
    const uint32_t lost = NumberOf(after) - NumberOf(before) - 1;
    EXPECT_GT(lost, 0U);
    // One frame at 25 per second lasts 400000 ticks. If number 8 is followed by 12, three were
    // lost and the start must move on by 4 * 400000 = 1600000.
    const double frameTicks = 1e7 / 25;
    EXPECT_NEAR(static_cast<double>(InfoOf(after).time.start - InfoOf(before).time.start), (lost + 1) * frameTicks, 1);
    EXPECT_FALSE(IsBreak(host.Next()));
}

// In the next two a stop that does not wake the thread hangs.
TEST_F(Recovery, StopDoesNotWaitForAnotherDevicesSetup) {
    // Declared before the host and so destroyed after it: the mutex stays held during the whole
    // close, and the set-up never reaches the ring.
    const SetupLock other(kCaptureSetupMutex);
    const Host host = Open();
    ASSERT_EQ(host.Start(), S_OK);
    ASSERT_TRUE(rig.WaitForCalls("Connect", 1));
    EXPECT_EQ(host->DeviceClose(), S_OK);
    EXPECT_EQ(rig.CallCount("AutoCirculateInitForInput"), 0U);
}

TEST_F(Recovery, RestartAndCloseDoNotWaitForAStalledReader) {
    rig.Generate(Hdmi(1), kSd);
    rig.SetClock(ntv2sim::Clock::FreeRunning);
    const Host host = Open();
    host.Set(L"pull_mode.put_wait", L"2");
    host.Set(L"pull_mode.wait_till_get", L"3600000");
    LONGLONG reader = 0;
    Frame frame;
    // This reader gets one frame and never asks again, so the capture ends up waiting for it, with
    // a limit far too long for the test to sit out.
    host.Source().SourceFrameGetEx(&reader, frame.Put(), 0, CComBSTR(L"sync_reader buffers=1").Get());

    ASSERT_TRUE(log.WaitFor("FILE/Live WAIT", 1));
    host.Set(L"line-in", L"hdmi");
    // The count is read after the switch to HDMI, so this waits for a further stall before the
    // device is closed.
    ASSERT_TRUE(log.WaitFor("FILE/Live WAIT", log.Count("FILE/Live WAIT") + 1));
    EXPECT_EQ(host->DeviceClose(), S_OK);
}

}  // namespace
}  // namespace kx::test
