/*
 * Puts two playouts on one simulated board and checks who gets a channel, a format, HDMI, a relay
 * watchdog or a mixer that both want. The first player is brought on air, and the second then
 * tries to start with Put, whose result is the answer: kChannelBusy when something is held,
 * kFormatNotUsable when the formats do not go together. What runs already has to keep its picture,
 * so the order of the starts is part of each case.
 */
#include "playout/player.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

TEST(PlayoutSharing, HeldChannelIsNeverTakenOver) {
    // Four ways to need channel 2, which the holder has: as the device itself, as one of the four
    // links of a UHD picture from 0, as the output of the key, and as the input of the internal
    // keyer.
    const struct {
        int device;
        eMVideoFormat format;
        const wchar_t* keying;
    } cases[] = {{2, eMVF_PAL, L"disable"},
                 {0, eMVF_4K_UHD_25p, L"disable"},
                 {0, eMVF_PAL, L"external-key2"},
                 {0, eMVF_PAL, L"internal-in2"}};
    Studio studio;
    const Player holder(studio.rig, 2);
    holder.Show(studio.Picture());
    const ntv2sim::BoardState before = studio.rig.State();
    for (const auto& [device, format, keying] : cases) {
        const Player player(studio.rig, device, {{L"keying", keying}});
        EXPECT_EQ(player.Put(studio.runtime.MakeFrame(format)), kChannelBusy) << keying;
        EXPECT_TRUE(studio.rig.State() == before);
        // Channel 0 is free at first. A start that takes it and then fails on channel 2 has to
        // give it back.
        EXPECT_FALSE(player.IsBusy(0));
    }
    // Opening the device is refused as well, before a frame is put.
    EXPECT_EQ(Player(studio.rig, 2)->DeviceOpen(nullptr, nullptr), kChannelBusy);
}

TEST(PlayoutSharing, NeighboursStartsAndStopsLeaveAChannelAlone) {
    for (const wchar_t* multiformat : {L"true", L"false"}) {
        Studio studio;
        const Player running(studio.rig, 1, {{L"multiformat", multiformat}});
        const Player neighbour(studio.rig, 0, {{L"multiformat", multiformat}});
        const Frame frame = studio.Picture();
        // Gives the picture a timecode, so that the comparison at the end has a value of its own
        // to look for.
        SetTime(frame, {.timecode = {10, 0, 0, 1}});
        running.Show(frame);
        const NTV2_RP188 timecode = studio.On(Sdi(2)).timecodes.vitc;

        neighbour.Show(studio.Picture(eMVF_PAL, 0, 2));
        // NTSC runs at another frame rate than PAL and is refused in both modes. The neighbour is
        // on air with PAL at this point, so it is a change of format that fails here, not a first
        // start.
        EXPECT_EQ(neighbour.Put(studio.Picture(eMVF_NTSC)), kFormatNotUsable);
        // HD at the same rate can stand beside PAL only when channels may differ in format, so it
        // is tried in the run with "true" alone.
        if (multiformat[0] == L't') neighbour.Show(studio.Picture(eMVF_HD1080_50i));
        neighbour->DeviceClose();

        EXPECT_TRUE(studio.Shows(Sdi(2), frame));
        EXPECT_EQ(studio.On(Sdi(2)).timecodes.vitc.fHi, timecode.fHi);
        EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL2).state, NTV2_AUTOCIRCULATE_RUNNING);
    }
}

TEST(PlayoutSharing, LogTellsWhyTheFormatOfASecondChannelIsRefused) {
    for (const auto& [multiformat, line] : {std::pair{L"true", "FAILED res=-1"}, {L"false", "FAILED res=-10"}}) {
        Studio studio;
        const OpenLog log;
        const Player running(studio.rig, 1, {{L"multiformat", multiformat}});
        running.Play(studio.Picture());
        // The temporary player is gone at the end of this statement, so its lines are in the log
        // when it is read.
        EXPECT_EQ(Player(studio.rig, 0, {{L"multiformat", multiformat}}).Put(studio.Picture(eMVF_NTSC)),
                  kFormatNotUsable);
        const std::vector<LogLine> failures = log.Lines("Init()");
        ASSERT_EQ(failures.size(), 1U) << log.Text();
        // ends_with keeps the two codes apart: a line that ends in res=-10 does not end in res=-1.
        EXPECT_TRUE(failures[0].message.ends_with(line)) << failures[0].message;
    }
}

// Without multi-format mode a format's lock is its number, with it a rate's; the two may be one number. A start that
// would end the mode must not be let in by that, since every channel would then play its format.
TEST(PlayoutSharing, AStartWithoutMultiFormatLeavesTheModeToChannelsThatRunInIt) {
    const std::pair<eMVideoFormat, eMVideoFormat> alike[] = {
        {eMVF_HD1080_5994i, eMVF_HD720_5994p}, {eMVF_HD1080_50i, eMVF_HD720_60p}, {eMVF_HD1080_30p, eMVF_HD1080_60i}};
    for (const auto& [running, other] : alike) {
        Studio studio;
        const Frame frame = studio.Picture(running);
        // Without the setting a player runs in multi-format mode.
        const Player first(studio.rig, 0);
        first.Show(frame);
        const ntv2sim::BoardState before = studio.rig.State();
        EXPECT_EQ(Player(studio.rig, 2, {{L"multiformat", L"false"}}).Put(studio.Picture(other)), kFormatNotUsable);
        EXPECT_TRUE(studio.rig.State() == before) << other;
        EXPECT_TRUE(studio.Shows(Sdi(1), frame)) << running;
    }
}

// A start that wants multi-format mode goes on without it, and so takes its format's lock as those that run do.
TEST(PlayoutSharing, AStartWithMultiFormatGoesOnWithoutItBesideChannelsThatRunWithoutIt) {
    // The first row plays the same format on both channels and is let in. The second wants 1080i
    // at 50 beside 720p at 60, which multi-format mode is not there to allow.
    const struct {
        eMVideoFormat running;
        eMVideoFormat other;
        HRESULT result;
    } cases[] = {{eMVF_HD1080_50i, eMVF_HD1080_50i, S_OK}, {eMVF_HD720_60p, eMVF_HD1080_50i, kFormatNotUsable}};
    for (const auto& [running, other, result] : cases) {
        Studio studio;
        const Frame frame = studio.Picture(running);
        const Player first(studio.rig, 1, {{L"multiformat", L"false"}});
        first.Show(frame);
        const Player second(studio.rig, 0);
        EXPECT_EQ(second.Put(studio.Picture(other)), result) << other;
        EXPECT_FALSE(studio.rig.State().multiFormat);
        // Lets two frames pass, so that harm done by the second start has time to reach the
        // output.
        studio.rig.Step(2);
        EXPECT_TRUE(studio.Shows(Sdi(2), frame)) << running;
    }
}

// HDMI is the line of one playout at a time: a second is refused while the first plays, and starts once it has stopped.
TEST(PlayoutSharing, HdmiIsTheLineOfOnePlayoutAtATime) {
    Studio studio(DEVICE_ID_KONA5_8KMK);
    const Player first(studio.rig, 0, {{L"line-out", L"hdmi"}});
    const Player second(studio.rig, 2, {{L"line-out", L"hdmi"}});
    const Frame uhd = studio.Picture(eMVF_4K_UHD_25p);
    first.Show(uhd);
    const Frame frame = studio.Picture();
    // Both players exist with the same line, and that alone is no conflict: HDMI is claimed when a
    // frame starts the playout.
    EXPECT_EQ(second.Put(frame), kChannelBusy);
    EXPECT_TRUE(studio.Shows(ntv2sim::Hdmi(), uhd));
    first->DeviceClose();
    // The player that was refused starts with the same frame and need not be made anew.
    second.Show(frame);
    EXPECT_TRUE(studio.Shows(ntv2sim::Hdmi(), frame));
}

// Channels 0 and 1 share relays[0]. The first to stop leaves the other running, so turning the
// watchdog off falls to whichever stops last.
TEST(PlayoutSharing, WatchdogIsOffOnceBothChannelsOfAPairHaveStopped) {
    Studio studio(DEVICE_ID_CORVID24);
    const Player first(studio.rig, 0, {{L"bypass12.enable", L"true"}});
    const Player second(studio.rig, 1, {{L"bypass12.enable", L"true"}});
    first.Play(studio.Picture());
    second.Play(studio.Picture());
    first->DeviceClose();
    second->DeviceClose();
    EXPECT_FALSE(studio.rig.State().relays[0].watchdog);
}

TEST(PlayoutSharing, OneMixerServesOneChannelAtATime) {
    Studio studio;
    const Player first(studio.rig, 0, {{L"keying", L"internal-in4"}});
    // Another channel and another input than the first player's, so that the mixer is all they
    // have in common.
    const Player second(studio.rig, 1, {{L"keying", L"internal-in5"}});
    const Frame frame = studio.Filled(eMVF_PAL, {});
    first.Play(frame);
    EXPECT_EQ(second.Put(frame), kChannelBusy);
    first->DeviceClose();
    EXPECT_EQ(second.Put(frame), S_OK);
}

}  // namespace
}  // namespace kx::test
