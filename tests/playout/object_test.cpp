/*
 * Drives the playout object through its COM interface against a simulated board: which devices and
 * formats it offers, which frames it takes or refuses, and how its ring starts, fills, restarts
 * and recovers. The playing tests put frames through a Player and compare the picture on a
 * connector with the frame's bytes, while the count of starts tells a ring that ran on from one
 * that was restarted. The tests step the board themselves, except the last, which lets its clock
 * run. Each Studio outlives its Player, and on its way out checks for misuse of the board and for
 * frames still alive.
 */
#include <thread>

#include "com/bstr.h"
#include "playout/player.h"
#include "support/wait.h"

namespace kx::test {
namespace {

TEST(PlayoutObject, NeedsABoardWithAnOutput) {
    const Studio studio(DEVICE_ID_KONAHDMI);
    EXPECT_EQ(ComBoundary([] { MakeObject<CCoKXRendererAJA2>(); }), kNoDevice);
}

TEST(PlayoutObject, EachSelectionPublishesItsOwnConnectors) {
    Studio studio(DEVICE_ID_IO4KPLUS);
    studio.rig.AddBoard(DEVICE_ID_CORVID1, "second " + std::to_string(GetCurrentProcessId()));
    const Player player(studio.rig);
    int count = 0;
    player->DeviceGetCount(0, &count);
    // Four outputs of the first board and one of the second, so 4 is the last index and 5 is
    // refused.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(player->DeviceSet(0, 5, nullptr), kBadIndex);

    // A device that is open already, like one whose channel is busy, leaves the options of the last opening.
    for (const auto& [device, options] : {std::pair{4, 1}, {2, 2}, {4, 2}, {0, 2}}) {
        // The second visit to device 4 finds it open, so the count stays at the 2 that device 2
        // left, where the first visit gave 1.
        ASSERT_EQ(player->DeviceSet(0, device, nullptr), S_OK);
        int current = -1;
        player->DeviceGet(0, &current, nullptr);
        player->PropsOptionGetCount(CComBSTR(L"line-out").Get(), &count);
        EXPECT_EQ(current, device);
        EXPECT_EQ(count, options);
    }
}

TEST(PlayoutObject, ListsEveryVideoFormatAndNoAudioFormat) {
    Studio studio;
    const Player player(studio.rig);
    int video = 0;
    // Starts at a value that cannot be the answer, so the 0 expected below must have been written
    // by the call.
    int audio = -1;
    player->FormatVideoGetCount(eMFT_Output, &video);
    player->FormatAudioGetCount(eMFT_Output, &audio);
    EXPECT_EQ(video, 95);
    EXPECT_EQ(audio, 0);
    const AudProps stereo{2, 48000, 16};
    EXPECT_EQ(player->FormatAudioSet(eMFT_Output, &stereo), S_FALSE);
}

TEST(PlayoutObject, FramesLeaveInOrderAndOnlyANewFormatRestarts) {
    Studio studio;
    const Player player(studio.rig, 2);
    const Frame first = studio.Picture(eMVF_PAL, 0, 1);
    const Frame second = studio.Picture(eMVF_PAL_16x9, 0, 2);
    AVProps unnamed = InfoOf(second).props;
    // The format's name is taken away and the rest of the properties stay, so the output has to
    // recognise the picture by those and go on without a restart.
    unnamed.video.videoFormat = eMVF_Custom;
    SetProps(second, unnamed);

    player.Play(first);
    player.Play(second);
    EXPECT_TRUE(studio.Shows(Sdi(3), first));
    studio.rig.Step();
    EXPECT_TRUE(studio.Shows(Sdi(3), second));
    EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL3).starts, 1U);
    // The status may appear only some time after the frame, so this waits for it.
    EXPECT_TRUE(Eventually([&] { return !player.Get(L"stat::ntv2.ref-in").empty(); }));

    const Frame hd = studio.Picture(eMVF_HD720_50p);
    player.Show(hd);
    EXPECT_TRUE(studio.Shows(Sdi(3), hd));
    EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL3).starts, 2U);
}

TEST(PlayoutObject, BadFramesDoNotInterruptTheProgramme) {
    Studio studio;
    const Player player(studio.rig);
    player.Play(studio.Picture());

    const Frame tooSmall = studio.Picture();
    // The properties now describe a 1080-line picture over a buffer made for PAL. Reading as many
    // bytes as they promise would run past its end.
    SetProps(tooSmall, InfoOf(studio.Picture(eMVF_HD1080_50i)).props);
    VidProps padded = InfoOf(studio.Picture()).props.video;
    padded.nRowBytes += 64;
    EXPECT_EQ(player.Put(nullptr), E_POINTER);
    EXPECT_EQ(player.Put(studio.runtime.MakeFrame()), S_FALSE);
    EXPECT_EQ(player.Put(studio.Picture(eMVF_HD1080_120p)), S_FALSE);
    EXPECT_EQ(player.Put(studio.Picture(eMVF_PAL, kFourCC_RGB24)), kFormatNotUsable);
    EXPECT_EQ(player.Put(tooSmall), kFormatNotUsable);
    EXPECT_EQ(player.Put(studio.runtime.MakeFrame(padded)), kFormatNotUsable);

    const Frame good = studio.Picture(eMVF_PAL, 0, 7);
    player.Show(good);
    EXPECT_TRUE(studio.Shows(Sdi(1), good));
    // Still the first start: none of the refused frames stopped or restarted the ring.
    EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL1).starts, 1U);
}

TEST(PlayoutObject, PlanarAndForeignFramesArePlayed) {
    Studio studio;
    const Player player(studio.rig);
    const Frame planar = studio.runtime.MakeFrame(eMVF_PAL, kFourCC_I420);
    std::ranges::fill(PixelsOf(planar), 99);
    player.Show(planar);
    // The board's picture is packed at two bytes a pixel, where I420 has one and a half. With 99
    // in all three planes, every packed byte must be 99 too, wherever it came from.
    EXPECT_TRUE(studio.On(Sdi(1)).picture.Bytes() == Bytes(size_t{720} * 576 * 2, 99));

    const Frame foreign = studio.Picture();
    studio.runtime.MakeForeign(foreign.Get());
    player.Show(foreign);
    EXPECT_EQ(studio.runtime.CallCount(RuntimeCall::FrameWrap), 1);
    EXPECT_TRUE(studio.Shows(Sdi(1), foreign));
}

TEST(PlayoutObject, ForeignFrameThatCannotBeWrappedComesThroughItsSharedObject) {
    Studio studio;
    const Player player(studio.rig);
    const Frame foreign = studio.Picture();
    studio.runtime.MakeForeign(foreign.Get());
    studio.runtime.FailAlways(RuntimeCall::FrameWrap);

    // Each block breaks one later step of the way through the shared object and mends it before
    // the next, so each error names the step that failed.
    studio.runtime.Hide<IKXSharedObject>();
    EXPECT_EQ(player.Put(foreign), E_NOINTERFACE);
    studio.runtime.Hide<IKXSharedObject>(false);
    studio.runtime.Hide<IKXSharedObjectFactory>();
    EXPECT_EQ(player.Put(foreign), E_UNEXPECTED);
    studio.runtime.Hide<IKXSharedObjectFactory>(false);
    studio.runtime.FailOnce(RuntimeCall::FrameFromShared, E_ACCESSDENIED);
    EXPECT_EQ(player.Put(foreign), E_ACCESSDENIED);
    EXPECT_FALSE(player.IsBusy(0));

    player.Show(foreign);
    // One call that failed and one for the frame shown; the first two attempts ended before they
    // got this far.
    EXPECT_EQ(studio.runtime.CallCount(RuntimeCall::FrameFromShared), 2);
    EXPECT_TRUE(studio.Shows(Sdi(1), foreign));
}

TEST(PlayoutObject, RingIsFilledToTheMinimumAndThenAFrameIsDropped) {
    // The setting is held between 2 and 6: 0 and 1 give 2, 100 gives 6, and 3 stays as it is.
    for (const auto& [setting, level] : {std::pair{L"3", 3U}, {L"0", 2U}, {L"1", 2U}, {L"100", 6U}}) {
        Studio studio;
        const Player player(studio.rig, 0, {{L"output.buffer_min", setting}});
        const Frame frame = studio.Picture();
        player.Send(frame);
        // A host that keeps ahead waits in its put for the place, until the ring is full and the slot stays taken.
        HRESULT last = S_OK;
        std::thread host([&] {
            while (last == S_OK) last = player.Put(frame);
        });
        bool stepped = true;
        while (stepped && studio.rig.Status(NTV2_CHANNEL1).level < level) {
            stepped = studio.rig.StepWhenWaiting(NTV2_CHANNEL1);
        }
        // The host thread writes last, so it must have ended before last is read here.
        host.join();
        EXPECT_TRUE(stepped);
        EXPECT_EQ(last, S_FALSE);
        EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL1).level, level);
    }
}

TEST(PlayoutObject, FailedStartGivesAllBackAndTheNextFramePlays) {
    // The calls fail at different points of a start. After each, the channel, the relay watchdog
    // and the task mode must be as they were, or the next start would find them taken.
    for (const char* call : {"SetVideoFormat", "Connect", "AutoCirculateInitForOutput"}) {
        SCOPED_TRACE(call);
        Studio studio(DEVICE_ID_CORVID24);
        const Player player(studio.rig, 0, {{L"bypass12.enable", L"true"}});
        const Frame frame = studio.Picture();
        studio.rig.FailOnce(call);
        EXPECT_EQ(player.Put(frame), kFormatNotUsable);
        EXPECT_FALSE(player.IsBusy(0));
        EXPECT_FALSE(studio.rig.State().relays[0].watchdog);
        EXPECT_EQ(studio.rig.State().taskMode, NTV2_STANDARD_TASKS);

        player.Show(frame);
        EXPECT_TRUE(studio.Shows(Sdi(1), frame));
    }
}

// The ring starts only once the host's first frames are on the board, after the start has succeeded.
TEST(PlayoutObject, RingThatTheBoardDoesNotStartIsStartedAtTheNextInterrupt) {
    Studio studio;
    const Player player(studio.rig);
    const Frame frame = studio.Picture();
    studio.rig.FailOnce("AutoCirculateStart");
    player.Show(frame);
    ASSERT_TRUE(studio.rig.StepWhenWaiting(NTV2_CHANNEL1));
    // The attempt that failed does not count as a start.
    EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL1).starts, 1U);
    EXPECT_TRUE(studio.Shows(Sdi(1), frame));
}

TEST(PlayoutObject, RingThatSomebodyStoppedIsStartedAgain) {
    Studio studio;
    const Player player(studio.rig);
    player.Play(studio.Picture());
    // Stops the ring through a second handle, behind the player's back. Show then finds the ring
    // not running and waits for a new start.
    CNTV2Card(0).AutoCirculateStop(NTV2_CHANNEL1);
    const Frame next = studio.Picture(eMVF_PAL, 0, 2);
    player.Show(next);
    EXPECT_TRUE(studio.Shows(Sdi(1), next));
}

TEST(PlayoutObject, OnlyTheCurrentDeviceRunsWhateverOtherThreadsDo) {
    Studio studio;
    studio.rig.SetClock(ntv2sim::Clock::RealTime);
    const Player player(studio.rig);
    const Frame frame = studio.Picture();
    std::atomic<bool> done = false;
    std::thread host([&] {
        while (!done) EXPECT_TRUE(SUCCEEDED(player.Put(frame)));
    });
    for (int device = 1; device <= 3; ++device) {
        // Makes sure that the old device is playing before the switch. After the first round this
        // also shows that the host's puts alone bring the device back once DeviceClose has stopped
        // it.
        EXPECT_TRUE(Eventually([&] { return player.IsBusy(device - 1); }));
        std::thread restarter([&] { player.Set(L"line-out", L"sdi"); });
        player->DeviceSet(0, device, nullptr);
        restarter.join();
        // Checked after the join, so a restart that raced with the switch has finished and must
        // not have taken the old device again.
        EXPECT_FALSE(player.IsBusy(device - 1));
        player->DeviceClose();
    }
    done = true;
    host.join();
}

}  // namespace
}  // namespace kx::test
