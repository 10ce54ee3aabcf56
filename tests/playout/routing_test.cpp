/*
 * Plays frames through playout objects on simulated AJA boards and compares what leaves the
 * connectors, and the board's state, with what is expected. A test makes a Studio for one board
 * model, opens Players on its rig by device index and sends them pictures. Tests of refused or
 * failed starts copy the board's state first and compare it afterwards, so a test's own changes to
 * the board have to come before that copy. A Player refers to the rig inside its Studio, so the
 * Studio is declared first and goes last; its destructor then expects that no frame is still held.
 */
#include <algorithm>

#include "playout/player.h"

namespace kx::test {
namespace {

using ntv2sim::Division;
using ntv2sim::Hdmi;

// Joins the pictures of four neighbouring SDI outputs as the quarters of one raster and compares
// the bytes with the frame. `_firstOutput` counts from one, as the connectors do: a playout at
// device index 4 is looked at from SDI 5 to SDI 8.
bool ShowsQuadrants(Studio& _studio, int _firstOutput, const Frame& _frame) {
    std::array<ntv2sim::Picture, 4> parts;
    for (int part = 0; part < 4; ++part) parts[part] = _studio.On(Sdi(_firstOutput + part)).picture;
    // An output without signal gives an empty picture. That is ruled out first, and && then keeps
    // Join from being called with a part missing.
    return std::ranges::all_of(parts, [](const auto& _part) { return bool{_part}; }) &&
           std::ranges::equal(ntv2sim::Picture::Join(Division::Squares, parts).Bytes(), PixelsOf(_frame));
}

// Covers SD, HD and UHD on a single link. Where a row names HDMI or analog as well, that output
// has to show the same picture, though no setting asks for it.
TEST(PlayoutRouting, OneLinkCarriesThePicture) {
    const struct {
        NTV2DeviceID model;
        int device;
        // Differs from `device` in the Corvid 1 row alone: device 0 plays from the frame store
        // with index 1 there, and the Player has to be told.
        int store;
        eMVideoFormat format;
        // The first is the device's own connector, numbered one higher than its index; device 7
        // plays on SDI 8.
        std::vector<ntv2sim::Connector> outputs;
    } cases[] = {
        {DEVICE_ID_CORVID88, 7, 7, eMVF_HD1080_5994p, {Sdi(8)}},
        {DEVICE_ID_IO4KPLUS, 1, 1, eMVF_HD1080_50i, {Sdi(2), Hdmi()}},
        {DEVICE_ID_KONALHEPLUS, 1, 1, eMVF_NTSC, {Sdi(2), ntv2sim::Analog()}},
        {DEVICE_ID_CORVID1, 0, 1, eMVF_PAL, {Sdi(1)}},
        {DEVICE_ID_KONA5_8KMK, 2, 2, eMVF_4K_UHD_50p, {Sdi(3)}},
    };
    for (const auto& [model, device, store, format, outputs] : cases) {
        SCOPED_TRACE(NTV2DeviceIDToString(model));
        Studio studio(model);
        const Player player(studio.rig, device, {}, store);
        const Frame frame = studio.Picture(format);
        player.Show(frame);
        for (const ntv2sim::Connector output : outputs) EXPECT_TRUE(studio.Shows(output, frame));
    }
}

// AJA's driver sets up each output from its route; these are what the board ends with, and what leaves it.
TEST(PlayoutRouting, TheOutputEndsWithTheStandardAndLinkModesOfItsPicture) {
    const struct {
        NTV2DeviceID model;
        int device;
        eMVideoFormat format;
        Settings settings;
        // The format at the connector, which need not be the one that was put: 1080p50 with the
        // level B conversion leaves as the 5000_B format, under the standard 1080 instead of
        // 1080p.
        NTV2VideoFormat sent;
        NTV2Standard standard;
        // The link flags are not exclusive. UHD at 50p sets both 3G and 12G, while UHD at 25p sets
        // 6G alone.
        bool threeG;
        bool levelB;
        bool sixG;
        bool twelveG;
    } cases[] = {
        {DEVICE_ID_CORVID88, 0, eMVF_PAL, {}, NTV2_FORMAT_625_5000, NTV2_STANDARD_625, false, false, false, false},
        {DEVICE_ID_CORVID88,
         7,
         eMVF_HD1080_5994p,
         {},
         NTV2_FORMAT_1080p_5994_A,
         NTV2_STANDARD_1080p,
         true,
         false,
         false,
         false},
        {DEVICE_ID_CORVID88,
         2,
         eMVF_HD1080_50p,
         {{L"a2b.conversion", L"true"}},
         NTV2_FORMAT_1080p_5000_B,
         NTV2_STANDARD_1080,
         true,
         true,
         false,
         false},
        // The 12G output of a board without 12G routing converts to level B as the others do.
        {DEVICE_ID_IO4KPLUS,
         2,
         eMVF_HD1080_50p,
         {{L"a2b.conversion", L"true"}},
         NTV2_FORMAT_1080p_5000_B,
         NTV2_STANDARD_1080,
         true,
         true,
         false,
         false},
        {DEVICE_ID_KONA5_8KMK,
         2,
         eMVF_4K_UHD_25p,
         {},
         NTV2_FORMAT_3840x2160p_2500,
         NTV2_STANDARD_1080p,
         false,
         false,
         true,
         false},
        {DEVICE_ID_KONA5_8KMK,
         2,
         eMVF_4K_UHD_50p,
         {},
         NTV2_FORMAT_3840x2160p_5000,
         NTV2_STANDARD_1080p,
         true,
         false,
         false,
         true},
    };
    for (const auto& [model, device, format, settings, sent, standard, threeG, levelB, sixG, twelveG] : cases) {
        // The format is in the trace because a model has several rows.
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " format " << format);
        Studio studio(model);
        const Player player(studio.rig, device, settings);
        const Frame frame = studio.Picture(format);
        player.Show(frame);
        EXPECT_TRUE(studio.Shows(Sdi(device + 1), frame));
        EXPECT_EQ(studio.On(Sdi(device + 1)).format, sent);
        // The state array counts from zero and the connectors from one, so device 2 is sdi[2] here
        // and Sdi(3) above.
        const ntv2sim::SdiState sdi = studio.rig.State().sdi[device];
        EXPECT_EQ(sdi.standard, standard);
        EXPECT_EQ(sdi.out3G, threeG);
        EXPECT_EQ(sdi.out3Gb, levelB);
        EXPECT_EQ(sdi.out6G, sixG);
        EXPECT_EQ(sdi.out12G, twelveG);
    }
}

// The rate expected is that of whole frames: 1080 at 50 fields gives 25, while 720p at 59.94 keeps
// 59.94. UHD has a standard of its own on HDMI, unlike on SDI, where the test above expects 1080p
// for it.
TEST(PlayoutRouting, TheHdmiOutputEndsWithTheStandardAndRateOfItsPicture) {
    const struct {
        NTV2DeviceID model;
        int device;
        eMVideoFormat format;
        NTV2Standard standard;
        NTV2FrameRate rate;
    } cases[] = {
        {DEVICE_ID_IO4KPLUS, 1, eMVF_HD1080_50i, NTV2_STANDARD_1080, NTV2_FRAMERATE_2500},
        {DEVICE_ID_IO4KPLUS, 0, eMVF_4K_UHD_25p, NTV2_STANDARD_3840x2160p, NTV2_FRAMERATE_2500},
        {DEVICE_ID_KONA5_8KMK, 0, eMVF_HD720_5994p, NTV2_STANDARD_720, NTV2_FRAMERATE_5994},
    };
    for (const auto& [model, device, format, standard, rate] : cases) {
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " format " << format);
        Studio studio(model);
        const Player player(studio.rig, device, {{L"line-out", L"hdmi"}});
        const Frame frame = studio.Picture(format);
        player.Show(frame);
        EXPECT_TRUE(studio.Shows(Hdmi(), frame));
        const ntv2sim::HdmiOutputState hdmi = studio.rig.State().hdmi;
        EXPECT_EQ(hdmi.standard, standard);
        EXPECT_EQ(hdmi.rate, rate);
        EXPECT_EQ(hdmi.colorSpace, NTV2_LHIHDMIColorSpaceYCbCr);
    }
}

// The HDMI output shows the channel that started last, but not over a playout whose line it is. A second such playout
// is refused. A stop leaves the last picture there, as on SDI.
TEST(PlayoutRouting, HdmiStaysWithThePlayoutWhoseLineItIs) {
    Studio studio(DEVICE_ID_IO4KPLUS);
    const Player monitored(studio.rig, 1);
    const Frame first = studio.Picture(eMVF_HD1080_50i, 0, 1);
    monitored.Show(first);
    // This player did not ask for HDMI and shows there as a monitor only. The test goes on only if
    // that holds, since otherwise the next start would have nothing to take over.
    ASSERT_TRUE(studio.Shows(Hdmi(), first));

    const Player onHdmi(studio.rig, 0, {{L"line-out", L"hdmi"}});
    const Frame programme = studio.Picture(eMVF_HD1080_50i, 0, 2);
    onHdmi.Show(programme);
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));

    const Player later(studio.rig, 2);
    const Frame third = studio.Picture(eMVF_HD1080_50i, 0, 3);
    later.Show(third);
    EXPECT_TRUE(studio.Shows(Sdi(3), third));
    // The player on SDI 3 started last and would be shown on HDMI too, if the output were not the
    // line of `onHdmi`.
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));

    // Refused before it writes anything, so that the running channels see nothing of it.
    const ntv2sim::BoardState running = studio.rig.State();
    // Channel 3 is free, so HDMI is what the refusal is about. The reference setting gives this
    // start something else to write, which would show if settings were applied before the line is
    // checked.
    const Player alsoOnHdmi(studio.rig, 3, {{L"line-out", L"hdmi"}, {L"ref-in", L"external"}});
    // The other players' threads go on calling meanwhile.
    studio.rig.StartTrace(true);
    EXPECT_EQ(alsoOnHdmi.Put(studio.Picture(eMVF_HD1080_50i, 0, 4)), kChannelBusy);
    for (const ntv2sim::TracedCall& call : studio.rig.StopTrace()) {
        for (const char* write : {"Set", "Write", "Connect", "Disconnect", "Clear", "Enable", "AutoCirculate"}) {
            // rfind from position 0 can match at the very start only, so this tests for a prefix:
            // a call named SetReference would fail it, one named GetReference would not.
            EXPECT_NE(call.name.rfind(write, 0), 0U) << call.name;
        }
    }
    // The trace shows that no writing call was made, and this that nothing changed by another way.
    // The copy is older than the refused player, so making that player must not alter the board
    // either.
    EXPECT_EQ(studio.rig.State(), running);

    onHdmi->DeviceClose();
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));
}

// A 4K start beside a playout on HDMI leaves that output's raster mode, and one that wants HDMI for itself is refused.
TEST(PlayoutRouting, A4KStartLeavesTheHdmiOfAPlayoutOnHdmi) {
    Studio studio(DEVICE_ID_KONA5_8KMK);
    const Player onHdmi(studio.rig, 0, {{L"line-out", L"hdmi"}});
    const Frame programme = studio.Picture(eMVF_HD1080_50i, 0, 1);
    onHdmi.Show(programme);
    const ntv2sim::BoardState running = studio.rig.State();

    const Player onSdi(studio.rig, 2);
    const Frame uhd = studio.Picture(eMVF_4K_UHD_25p, 0, 2);
    onSdi.Show(uhd);
    EXPECT_TRUE(studio.Shows(Sdi(3), uhd));
    // The whole HDMI state is compared, so standard and rate count as well as the raster mode.
    EXPECT_EQ(studio.rig.State().hdmi, running.hdmi);
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));
    // Frees channel 2 for the next player. If it were still held, the refusal below could come
    // from the channel and would say nothing about HDMI.
    onSdi->DeviceClose();

    // A new copy is needed, because the 4K start and stop may have left traces on the SDI side
    // that `running` does not have.
    const ntv2sim::BoardState beside = studio.rig.State();
    const Player alsoOnHdmi(studio.rig, 2, {{L"line-out", L"hdmi"}});
    EXPECT_EQ(alsoOnHdmi.Put(studio.Picture(eMVF_4K_UHD_25p, 0, 3)), kChannelBusy);
    EXPECT_EQ(studio.rig.State(), beside);
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));
}

// A playout on HDMI below 4K sets the mode of HD beside a 4K output; when its start fails, the 4K output's mode is put
// back.
TEST(PlayoutRouting, AFailedStartOnHdmiBesideA4KOutputPutsItsRasterModeBack) {
    Studio studio(DEVICE_ID_KONA5_8KMK);
    const Player onSdi(studio.rig, 2);
    onSdi.Show(studio.Picture(eMVF_4K_UHD_25p, 0, 1));
    const ntv2sim::BoardState running = studio.rig.State();
    // The 4K playout on SDI has the HDMI output in 4K mode. Without that there would be no mode to
    // put back, and the test would pass for nothing.
    ASSERT_EQ(running.hdmi.mode, NTV2_HDMI_V2_4K_PLAYBACK);

    const Player onHdmi(studio.rig, 0, {{L"line-out", L"hdmi"}});
    // Set after the 4K playout is on air, or that start would use up the single failure. The call
    // fails late enough that the route to HDMI has been made by then.
    studio.rig.FailOnce("AutoCirculateInitForOutput");
    EXPECT_TRUE(FAILED(onHdmi.Put(studio.Picture(eMVF_HD1080_50i, 0, 2))));
    // The driver keeps the standard and rate that it set up from the failed start's route to HDMI.
    EXPECT_EQ(ntv2sim::WithoutDerived(studio.rig.State(), false).hdmi, ntv2sim::WithoutDerived(running, false).hdmi);
}

// An HD playout on HDMI after a 4K start puts the HDMI output back in the mode of HD, and the 4K stop leaves it there.
TEST(PlayoutRouting, AnHdPlayoutOnHdmiHasTheRasterModeOfHdBesideA4KOutput) {
    Studio studio(DEVICE_ID_KONA5_8KMK);
    const Player onSdi(studio.rig, 2);
    onSdi.Show(studio.Picture(eMVF_4K_UHD_25p, 0, 1));
    ASSERT_EQ(studio.rig.State().hdmi.mode, NTV2_HDMI_V2_4K_PLAYBACK);

    const Player onHdmi(studio.rig, 0, {{L"line-out", L"hdmi"}});
    const Frame programme = studio.Picture(eMVF_HD1080_50i, 0, 2);
    onHdmi.Show(programme);
    // The 4K output is still running at this point, so the mode follows the playout whose line
    // HDMI is, not the larger picture.
    EXPECT_EQ(studio.rig.State().hdmi.mode, NTV2_HDMI_V2_HDSD_BIDIRECTIONAL);
    // The 4K playout found another state when it started. If its stop simply wrote that back, it
    // would change the mode under a picture that is on air.
    onSdi->DeviceClose();
    EXPECT_EQ(studio.rig.State().hdmi.mode, NTV2_HDMI_V2_HDSD_BIDIRECTIONAL);
    EXPECT_TRUE(studio.Shows(Hdmi(), programme));
}

// A stop leaves the last picture on HDMI as on SDI; under the raster mode that it was found in, it could not be seen.
// Also when a 4K output that started before it, and found that mode, stops after it.
TEST(PlayoutRouting, AStoppedPlayoutOnHdmiLeavesItsPictureInItsRasterMode) {
    for (const bool beside4K : {false, true}) {
        Studio studio(DEVICE_ID_KONA5_8KMK);
        // Sets the 4K mode before a player starts, so that a stop which puts back the mode it
        // found would bring 4K back and fail the check below.
        studio.rig.Change([](ntv2sim::BoardState& _state) { _state.hdmi.mode = NTV2_HDMI_V2_4K_PLAYBACK; });
        const Player onSdi(studio.rig, 2);
        if (beside4K) onSdi.Show(studio.Picture(eMVF_4K_UHD_25p));
        const Player onHdmi(studio.rig, 0, {{L"line-out", L"hdmi"}});
        const Frame programme = studio.Picture(eMVF_HD1080_50i);
        onHdmi.Show(programme);
        onHdmi->DeviceClose();
        // The order matters: the 4K output started first and stops last, when the HDMI playout is
        // no longer there to defend its mode. In the run without 4K this player has had no frame,
        // and is closed all the same.
        onSdi->DeviceClose();
        EXPECT_EQ(studio.rig.State().hdmi.mode, NTV2_HDMI_V2_HDSD_BIDIRECTIONAL) << beside4K;
        EXPECT_TRUE(studio.Shows(Hdmi(), programme));
    }
}

// A picture in four parts takes the channel of its device and the three after it. On the Corvid
// boards UHD is split so; on the Kona 5, which sends UHD on one link in the tests above, it is 8K.
TEST(PlayoutRouting, QuadrantsHoldFourChannelsAndLeaveNothingAtTheStop) {
    // The first row spells out std::tuple, and the braces after it take their type from it.
    // `first` is both the device index and the lowest of the four channels.
    for (const auto& [model, first, format] : {std::tuple{DEVICE_ID_CORVID88, 4, eMVF_4K_UHD_25p},
                                               {DEVICE_ID_CORVID24, 0, eMVF_4K_UHD_25p},
                                               {DEVICE_ID_KONA5_8KMK, 0, eMVF_8K_UHD_25p}}) {
        SCOPED_TRACE(NTV2DeviceIDToString(model));
        Studio studio(model);
        const Player player(studio.rig, first);
        const Frame frame = studio.Picture(format);
        player.Show(frame);
        EXPECT_TRUE(ShowsQuadrants(studio, first + 1, frame));
        // The last of the four: a UHD picture at index 4 holds channels 4 to 7.
        EXPECT_TRUE(player.IsBusy(first + 3));

        player->DeviceClose();
        EXPECT_EQ(studio.rig.Status(GetNTV2ChannelForIndex(first)).state, NTV2_AUTOCIRCULATE_DISABLED);
        for (int channel = first; channel < first + 4; ++channel) {
            EXPECT_FALSE(player.IsBusy(channel));
            // No quarter stays on its output, unlike a playout on HDMI, whose last picture remains
            // after the stop.
            EXPECT_FALSE(studio.rig.Look(Sdi(channel + 1)));
        }
    }
}

TEST(PlayoutRouting, QuadrantsReachTheMonitorAndAfterALineOutChangeHdmi) {
    Studio studio(DEVICE_ID_IO4KPLUS);
    const Player player(studio.rig);
    const Frame frame = studio.Picture(eMVF_4K_UHD_25p);
    player.Show(frame);
    // SDI 5 carries the UHD picture as 1080p25. Its bytes cannot equal the frame's, so the format
    // is what gets checked.
    EXPECT_EQ(studio.On(Sdi(5)).format, NTV2_FORMAT_1080p_2500);
    EXPECT_FALSE(studio.rig.Look(Hdmi()));

    // Changed while the player is on air. The second Show sends the same frame, so a new picture
    // format cannot be what makes it start again.
    player.Set(L"line-out", L"hdmi");
    player.Show(frame);
    // One start for the first frame and one for the new line.
    EXPECT_EQ(studio.rig.Status(NTV2_CHANNEL1).starts, 2U);
    EXPECT_TRUE(studio.Shows(Hdmi(), frame));
}

// Without multi-format mode a 4K start clears the board's routes, among them those of an output that was stopped.
TEST(PlayoutRouting, FailedStartInOneFormatModePutsBackTheRoutesThatItCleared) {
    Studio studio(DEVICE_ID_CORVID88);
    // Stands for an output whose playout has stopped: SDI 6 still transmits frame buffer 6, and no
    // player holds it. The 4K start on channels 0 to 3 does not need it, but clears its route.
    studio.rig.Change([](ntv2sim::BoardState& _state) {
        _state.routes[NTV2_XptSDIOut6Input] = NTV2_XptFrameBuffer6YUV;
        _state.sdi[5].transmit = true;
    });
    const Player player(studio.rig, 0, {{L"multiformat", L"false"}});
    const ntv2sim::BoardState found = studio.rig.State();
    studio.rig.FailOnce("AutoCirculateInitForOutput");
    EXPECT_TRUE(FAILED(player.Put(studio.Picture(eMVF_4K_UHD_25p))));
    // The driver sets up SDI 6 again from the route that is put back, and keeps what it set for the links of the start.
    EXPECT_EQ(WithoutDerived(studio.rig.State(), false), WithoutDerived(found, false));
    // Looked at by itself, since the comparison above leaves out what the driver derives. The test
    // set only a route and the transmit flag, so the standard must come from the driver.
    EXPECT_EQ(studio.rig.State().sdi[5].standard, NTV2_STANDARD_1080);
}

// What a start sets beyond a plain output: a mixer and the reference, HDMI, embedders, one link bundled from four.
TEST(PlayoutRouting, FailedStartPutsBackKeyingHdmiAndAudioSettings) {
    const struct {
        NTV2DeviceID model;
        int device;
        eMVideoFormat format;
        // Zero is the default of Studio::Picture. The ARGB row plays UHD with no settings, so what
        // it adds is the colour conversion on the way to the link.
        uint32_t fourCC;
        Settings settings;
    } cases[] = {
        {DEVICE_ID_CORVID88,
         4,
         eMVF_PAL,
         0,
         {{L"keying", L"internal-in0"}, {L"AudioOutputEmbedderChannel.4", L"disable"}}},
        {DEVICE_ID_CORVID88, 2, eMVF_PAL, 0, {{L"keying", L"external-key5"}, {L"ref-in", L"sdi3"}}},
        {DEVICE_ID_IO4KPLUS, 0, eMVF_4K_UHD_25p, 0, {{L"line-out", L"hdmi"}}},
        {DEVICE_ID_IO4KPLUS, 0, eMVF_4K_UHD_25p, kFourCC_ARGB32, {}},
        {DEVICE_ID_IO4KPLUS, 2, eMVF_HD1080_50i, 0, {{L"line-out", L"hdmi"}}},
    };
    for (const auto& [model, device, format, fourCC, settings] : cases) {
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " device " << device);
        Studio studio(model);
        // Gives the board values of its own, so that putting back has to mean what was found and
        // not some default. The row with ref-in sdi3, for example, has to return the reference to
        // input 2.
        studio.rig.Change([](ntv2sim::BoardState& _state) {
            _state.sdi[2].out12G = true;
            _state.reference = NTV2_REFERENCE_INPUT2;
        });
        const Player player(studio.rig, device, settings);
        const ntv2sim::BoardState found = studio.rig.State();
        studio.rig.FailOnce("AutoCirculateInitForOutput");
        EXPECT_TRUE(FAILED(player.Put(studio.Picture(format, fourCC))));
        // Which values are left out depends on whether the board can route 12G, so the question is
        // put to the model and the answer used for both sides.
        const bool routes12G = NTV2DeviceCanDo12gRouting(model);
        EXPECT_EQ(WithoutDerived(studio.rig.State(), routes12G), WithoutDerived(found, routes12G));
    }
}

// Sends white in full-range RGB and looks at one luma value at an output. The Io 4K Plus has two
// rows for the same playout, one for the last of its four links and one for the monitor on SDI 5.
TEST(PlayoutRouting, ArgbIsConvertedForEveryLink) {
    for (const auto& [model, device, format, output] : {std::tuple{DEVICE_ID_CORVID88, 5, eMVF_PAL, 6},
                                                        {DEVICE_ID_KONA5_8KMK, 1, eMVF_4K_UHD_25p, 2},
                                                        {DEVICE_ID_IO4KPLUS, 0, eMVF_4K_UHD_25p, 4},
                                                        {DEVICE_ID_IO4KPLUS, 0, eMVF_4K_UHD_25p, 5}}) {
        Studio studio(model);
        const Player player(studio.rig, device);
        player.Show(studio.Filled(format, {255, 255, 255, 255}));
        const ntv2sim::Picture picture = studio.On(Sdi(output)).picture;
        // Stops here when there is no signal, since the next line reads the picture's bytes.
        ASSERT_TRUE(picture);
        // The second byte is a luma sample. White is 255 in the frame and 235 in video range; a
        // link that the conversion missed would not give that value.
        EXPECT_EQ(picture.Bytes().at(1), 235) << "SDI " << output;
    }
}

TEST(PlayoutRouting, WhatHasNoRouteIsRefusedWithTheBoardUntouched) {
    // In the first row the UHD picture would need four links from index 1, while the quadrants
    // that play above begin at 0 or 4.
    const struct {
        NTV2DeviceID model;
        int device;
        eMVideoFormat format;
        uint32_t fourCC;
        const wchar_t* keying;
        // Rows that leave out the last value play on SDI.
        const wchar_t* lineOut = L"sdi";
    } cases[] = {
        {DEVICE_ID_CORVID88, 1, eMVF_4K_UHD_25p, 0, L"disable"},
        {DEVICE_ID_KONA5_8KMK, 2, eMVF_8K_UHD_25p, 0, L"disable"},
        {DEVICE_ID_KONA5_8KMK, 0, eMVF_8K_UHD_25p, kFourCC_ARGB32, L"disable"},
        {DEVICE_ID_KONA5_8KMK, 2, eMVF_PAL, kFourCC_ARGB32, L"disable"},
        {DEVICE_ID_KONA5_8KMK, 2, eMVF_PAL, 0, L"key"},
        {DEVICE_ID_CORVID88, 0, eMVF_PAL, kFourCC_ARGB32, L"internal-in0"},
        // Connectors that are not among the options.
        {DEVICE_ID_CORVID88, 0, eMVF_PAL, 0, L"disable", L"hdmi"},
        {DEVICE_ID_KONA5_8KMK, 0, eMVF_PAL, 0, L"disable", L"analog"},
        // A picture that the HDMI output cannot show.
        {DEVICE_ID_KONA5_8KMK, 0, eMVF_8K_UHD_25p, 0, L"disable", L"hdmi"},
    };
    for (const auto& [model, device, format, fourCC, keying, lineOut] : cases) {
        Studio studio(model);
        const Player player(studio.rig, device, {{L"keying", keying}, {L"line-out", lineOut}});
        const ntv2sim::BoardState before = studio.rig.State();
        // The refusal is kFormatNotUsable and not kChannelBusy, because no other player is on the
        // board; waiting for a channel would not help.
        EXPECT_EQ(player.Put(studio.runtime.MakeFrame(format, fourCC)), kFormatNotUsable)
            << format << keying << lineOut;
        EXPECT_TRUE(studio.rig.State() == before);
        // The refused start must let go of its channel, or another playout would be kept off it.
        EXPECT_FALSE(player.IsBusy(device));
    }
}

// The two numbered settings count differently: ref-in SDI2 means reference input 2, counted from
// one, while AudioOutputEmbedderChannel.2 is the output at index 2, which is SDI 3. Values are
// taken in either case, as Disable and SDI2 show.
TEST(PlayoutRouting, SettingsReachTheChannelsOwnOutput) {
    Studio studio;
    const Player player(studio.rig, 2,
                        {{L"timing.horiz", L"5"},
                         {L"timing.vert", L"-2"},
                         {L"a2b.conversion", L"true"},
                         {L"ref-in", L"SDI2"},
                         {L"AudioOutputEmbedderChannel.2", L"Disable"}});
    player.Show(studio.Picture(eMVF_HD1080_50p));
    const ntv2sim::BoardState state = studio.rig.State();
    EXPECT_EQ(state.sdi[2].horizontalOffset, 5);
    EXPECT_EQ(state.sdi[2].verticalOffset, -2);
    EXPECT_FALSE(state.sdi[2].embedAudio);
    // An output that the player does not use keeps its initial state in full.
    EXPECT_TRUE(state.sdi[0] == ntv2sim::SdiState());
    EXPECT_EQ(state.reference, NTV2_REFERENCE_INPUT2);
    EXPECT_EQ(studio.On(Sdi(3)).format, NTV2_FORMAT_1080p_5000_B);
}

TEST(PlayoutRouting, PictureLiesBelowVancLinesAlsoWithoutAncillaryOutput) {
    Studio studio;
    const Player player(studio.rig, 1, {{L"output.vanc", L"false"}});
    const Frame frame = studio.Picture(eMVF_HD1080_50i);
    player.Play(frame);
    // Changes the channel behind the running player, through a card handle of its own. Tall mode
    // puts extra lines above the picture in the frame store, so a frame written from the very top
    // would come out shifted.
    CNTV2Card(0).SetVANCMode(NTV2_VANCMODE_TALL, NTV2_CHANNEL2);
    player.Show(frame);
    EXPECT_TRUE(studio.Shows(Sdi(2), frame));
}

TEST(PlayoutRouting, RelaysStayOpenWhileFramesComeAndCloseWhenTheyStop) {
    Studio studio(DEVICE_ID_CORVID24);
    // Device 3 belongs to the relay pair of channels 3 and 4, which is relays[1] in the state.
    const Player player(studio.rig, 3, {{L"bypass34.enable", L"true"}, {L"bypass.frames_timeout", L"5"}});
    const Frame frame = studio.Picture();
    // More frames than the timeout of 5, so the relays would have closed by now if the watchdog
    // were not kicked along the way.
    for (int count = 0; count < 12; ++count) player.Play(frame);
    // The timeout of 5 frames at PAL's 25 a second is 200 ms, which is 25,000,000 units of 8 ns.
    EXPECT_EQ(studio.rig.State().watchdogTimeout, 25'000'000U);
    EXPECT_TRUE(studio.Shows(Sdi(4), frame));

    // Lets the player's thread finish its kicks for the frames sent. A late one would start the
    // timeout again during the steps below.
    ASSERT_TRUE(studio.rig.WaitForCalls("KickSDIWatchdog", 13));
    // One frame longer than the timeout.
    studio.rig.Step(6);
    EXPECT_FALSE(studio.Shows(Sdi(4), frame));
    player->DeviceClose();
    EXPECT_FALSE(studio.rig.State().relays[1].watchdog);
    // With its only playout closed, the board is back in the standard task mode.
    EXPECT_EQ(studio.rig.State().taskMode, NTV2_STANDARD_TASKS);
}

}  // namespace
}  // namespace kx::test
