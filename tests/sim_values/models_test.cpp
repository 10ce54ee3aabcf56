/*
 * Compares what the device-feature and signal-router queries answer for particular boards and
 * channels with literal values. The queries are plain lookups by device id or channel, so the
 * tests need no board object and no order among themselves. Model overrides are the one piece of
 * shared state changed here: they act on those same queries for as long as the override object
 * lives, and the test leaves by scope so that the board's own values are back afterwards.
 */
#include <gtest/gtest.h>

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>
#include <ntv2sim/model.h>
#include <ntv2utils.h>

namespace {

TEST(Models, EachHasItsConnectorsAndWhatItIsSimulatedFor) {
    const struct {
        NTV2DeviceID id;
        int frameStores;
        int sdiInputs;
        int sdiOutputs;
        bool speciality;
    } cases[] = {
        {DEVICE_ID_CORVID88, 8, 8, 8, NTV2DeviceGetNumMixers(DEVICE_ID_CORVID88) == 4},
        {DEVICE_ID_IO4KPLUS, 4, 4, 5, NTV2DeviceCanDoWidget(DEVICE_ID_IO4KPLUS, NTV2_Wgt4KDownConverter)},
        {DEVICE_ID_KONA5_8KMK, 4, 4, 4,
         NTV2DeviceCanDoVideoFormat(DEVICE_ID_KONA5_8KMK, NTV2_FORMAT_4x3840x2160p_5000)},
        {DEVICE_ID_KONAHDMI, 4, 0, 0, NTV2DeviceCanDoInputSource(DEVICE_ID_KONAHDMI, NTV2_INPUTSOURCE_HDMI4)},
        {DEVICE_ID_KONALHEPLUS, 2, 1, 2, NTV2DeviceCanDoInputSource(DEVICE_ID_KONALHEPLUS, NTV2_INPUTSOURCE_ANALOG1)},
        {DEVICE_ID_CORVID24, 4, 4, 4, NTV2DeviceHasSDIRelays(DEVICE_ID_CORVID24)},
        {DEVICE_ID_CORVID1, 2, 1, 1, !NTV2DeviceCanDoFrameStore1Display(DEVICE_ID_CORVID1)},
        {DEVICE_ID_KONAIP_2110, 4, 4, 4, NTV2DeviceCanDo2110(DEVICE_ID_KONAIP_2110)},
        {DEVICE_ID_NOTFOUND, 0, 0, 0, !NTV2DeviceCanDoVideoFormat(DEVICE_ID_NOTFOUND, NTV2_FORMAT_625_5000)},
    };
    for (const auto& [id, frameStores, sdiInputs, sdiOutputs, speciality] : cases) {
        // The speciality was already evaluated while the table was built, so this trace is what
        // ties a false one to its board.
        SCOPED_TRACE(NTV2DeviceIDToString(id));
        EXPECT_EQ(NTV2DeviceGetNumFrameStores(id), frameStores);
        EXPECT_EQ(NTV2DeviceGetNumVideoInputs(id), sdiInputs);
        EXPECT_EQ(NTV2DeviceGetNumVideoOutputs(id), sdiOutputs);
        // Channels count from zero, so the number of inputs is itself the first channel without
        // one: 4 inputs ask for the fifth channel, and a board with 0 inputs is asked for its
        // first.
        EXPECT_FALSE(NTV2DeviceCanDoInputSource(id, NTV2ChannelToInputSource(static_cast<NTV2Channel>(sdiInputs))));
        EXPECT_TRUE(speciality);
    }
}

TEST(Models, OverrideHoldsForItsModelWhileItLives) {
    ntv2sim::Model model = *ntv2sim::ModelOf(DEVICE_ID_CORVID88);
    model.audioChannels = 6;
    {
        const ntv2sim::ModelOverride older(model);
        {
            // Changing the local model after the older override was made must not reach that
            // override. It has its own copy, as the 6 that returns below shows.
            model.audioChannels = 2;
            const ntv2sim::ModelOverride newer(model);
            EXPECT_EQ(NTV2DeviceGetMaxAudioChannels(DEVICE_ID_CORVID88), 2);
            EXPECT_EQ(NTV2DeviceGetMaxAudioChannels(DEVICE_ID_CORVID24), 16);
        }
        // Ending the newer override brings back the older one's value, not the board's own, so the
        // answers run 2, 6, 16.
        EXPECT_EQ(NTV2DeviceGetMaxAudioChannels(DEVICE_ID_CORVID88), 6);
    }
    EXPECT_EQ(NTV2DeviceGetMaxAudioChannels(DEVICE_ID_CORVID88), 16);
}

TEST(Crosspoints, BelongToTheChannelsOwnWidgets) {
    EXPECT_EQ(GetFrameStoreInputXptFromChannel(NTV2_CHANNEL8, true), NTV2_XptFrameBuffer8DS2Input);
    EXPECT_EQ(GetFrameStoreOutputXptFromChannel(NTV2_CHANNEL5, true), NTV2_XptFrameBuffer5RGB);
    EXPECT_EQ(GetCSCOutputXptFromChannel(NTV2_CHANNEL3, true, true), NTV2_XptCSC3KeyYUV);
    EXPECT_EQ(GetDLOutInputXptFromChannel(NTV2_CHANNEL4), NTV2_XptDualLinkOut4Input);
    // Two channels share a mixer: channels 3 and 4 belong to mixer 2, channel 7 to mixer 4.
    EXPECT_EQ(GetMixerFGInputXpt(NTV2_CHANNEL4, true), NTV2_XptMixer2FGKeyInput);
    EXPECT_EQ(GetMixerOutputXptFromChannel(NTV2_CHANNEL7), NTV2_XptMixer4VidYUV);
    EXPECT_EQ(GetTSIMuxOutputXptFromChannel(NTV2_CHANNEL3, true, true), NTV2_Xpt425Mux3BRGB);
    // The last argument is a quadrant counted from zero, so 2 gives Q3.
    EXPECT_EQ(GetInputSourceOutputXpt(NTV2_INPUTSOURCE_HDMI2, false, true, 2), NTV2_XptHDMIIn2Q3RGB);
    EXPECT_EQ(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_SDI6), NTV2_XptSDIOut6Input);
    EXPECT_EQ(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI1), NTV2_XptHDMIOutInput);
}

TEST(Crosspoints, OfWhatDoesNotExistAreInvalidOrBlack) {
    EXPECT_EQ(GetCSCInputXptFromChannel(NTV2_CHANNEL_INVALID), NTV2_INPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(GetFrameStoreOutputXptFromChannel(NTV2_CHANNEL_INVALID, true), NTV2_OUTPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(GetTSIMuxInputXptFromChannel(NTV2_CHANNEL5), NTV2_INPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_INVALID), NTV2_INPUT_CROSSPOINT_INVALID);
    // An input source that does not exist yields black, a crosspoint that can still be routed,
    // unlike the invalid value from the lookups above.
    EXPECT_EQ(GetInputSourceOutputXpt(NTV2_INPUTSOURCE_HDMI3, false, true, 1), NTV2_XptBlack);
    // The set stops at the last channel: four from channel 7 on would reach channel 10, and only 7
    // and 8 are left.
    EXPECT_EQ(NTV2MakeChannelSet(NTV2_CHANNEL7, 4), (NTV2ChannelSet{NTV2_CHANNEL7, NTV2_CHANNEL8}));
}

}  // namespace
