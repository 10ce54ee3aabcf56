// AJA's driver sets up the outputs on its own in every task mode but disabled: each SDI output's standard, 3G, level
// B, 6G and 12G modes, and the HDMI output's standard, rate and colour space follow the frame store that feeds it.
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

constexpr NTV2VideoFormat kUhd25 = NTV2_FORMAT_3840x2160p_2500;
constexpr NTV2VideoFormat kUhd50 = NTV2_FORMAT_3840x2160p_5000;

SdiState Output(Workbench& _bench, int _index) {
    return _bench.rig.State().sdi[_index];
}

TEST(DriverMonitor, AnSdiOutputTakesTheStandardAndModesOfTheFrameStoreThatFeedsIt) {
    const struct {
        NTV2VideoFormat format;
        NTV2Standard standard;
        bool threeG;
        bool levelB;
    } cases[] = {
        {NTV2_FORMAT_625_5000, NTV2_STANDARD_625, false, false},
        {NTV2_FORMAT_720p_5000, NTV2_STANDARD_720, false, false},
        {NTV2_FORMAT_1080i_5000, NTV2_STANDARD_1080, false, false},
        {NTV2_FORMAT_1080p_5000_A, NTV2_STANDARD_1080p, true, false},
    };
    for (const auto& [format, standard, threeG, levelB] : cases) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Workbench bench;
        bench.SetUpStores(NTV2_CHANNEL3, 1, format);
        bench.card.SetSDITransmitEnable(NTV2_CHANNEL3, true);
        bench.Connect({{NTV2_XptSDIOut3Input, NTV2_XptFrameBuffer3YUV}});
        // What was written before is overwritten at the next interrupt.
        bench.card.SetSDIOutputStandard(2, NTV2_STANDARD_2K);
        bench.rig.Change([](BoardState& _state) { _state.sdi[2].out3Gb = true; });
        bench.rig.Step();
        EXPECT_EQ(Output(bench, 2).standard, standard);
        EXPECT_EQ(Output(bench, 2).out3G, threeG);
        EXPECT_EQ(Output(bench, 2).out3Gb, levelB);
        // An output without a route keeps what it has.
        EXPECT_EQ(Output(bench, 3), SdiState());
    }
}

TEST(DriverMonitor, LevelAToBSendsLevelBAndTheDisabledModeKeepsWhatWasWritten) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL1, 1, NTV2_FORMAT_1080p_6000_A);
    bench.card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
    bench.Connect({{NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1YUV}});
    bench.card.SetSDIOutLevelAtoLevelBConversion(0, true);
    bench.rig.Step();
    EXPECT_EQ(Output(bench, 0).standard, NTV2_STANDARD_1080);
    EXPECT_TRUE(Output(bench, 0).out3G && Output(bench, 0).out3Gb);

    bench.card.SetEveryFrameServices(NTV2_DISABLE_TASKS);
    bench.card.SetSDIOutputStandard(0, NTV2_STANDARD_720);
    bench.rig.Step();
    EXPECT_EQ(Output(bench, 0).standard, NTV2_STANDARD_720);

    bench.card.SetEveryFrameServices(NTV2_OEM_TASKS);
    bench.rig.Step();
    EXPECT_EQ(Output(bench, 0).standard, NTV2_STANDARD_1080);
}

// The driver's SetVideoOutputStandard asks each output what it can do itself. One of 3G or 1.5G sends a level A
// picture with a second stream as level B only in two-sample interleave; one of 12G, as SDI 3 of an Io 4K Plus is,
// whenever the second stream is routed, with or without 12G routing, which alone makes the driver set 6G and 12G.
TEST(DriverMonitor, AnOutputTakesLevelBByWhatItCanDoItself) {
    const struct {
        NTV2DeviceID model;
        int output;
        bool levelB;
        bool sixG;
    } cases[] = {
        {DEVICE_ID_IO4KPLUS, 0, false, false},
        {DEVICE_ID_IO4KPLUS, 2, true, false},
        {DEVICE_ID_CORVID88, 2, false, false},
        {DEVICE_ID_KONA5_8KMK, 2, true, true},
    };
    for (const auto& [model, output, levelB, sixG] : cases) {
        SCOPED_TRACE(testing::Message() << "model " << model << ", SDI " << output + 1);
        Workbench bench(model);
        const auto channel = static_cast<NTV2Channel>(output);
        bench.SetUpStores(channel, 1, NTV2_FORMAT_1080p_5000_A);
        bench.card.SetSDITransmitEnable(channel, true);
        bench.Connect({{GetSDIOutputInputXpt(channel), GetFrameStoreOutputXptFromChannel(channel)},
                       {GetSDIOutputInputXpt(channel, true), GetFrameStoreOutputXptFromChannel(channel)}});
        bench.rig.Step();
        EXPECT_TRUE(Output(bench, output).out3G);
        EXPECT_EQ(Output(bench, output).out3Gb, levelB);
        EXPECT_EQ(Output(bench, output).out6G, sixG);
    }
}

// A 4K picture on one link goes out only at the link speed that the driver chooses: 6G up to 30 pictures a second,
// 12G above. HD leaves both off.
TEST(DriverMonitor, OneLinkOf4KPlaysAtTheSpeedThatTheDriverSets) {
    const struct {
        NTV2VideoFormat format;
        bool sixG;
        bool twelveG;
    } cases[] = {
        {kUhd25, true, false},
        {kUhd50, false, true},
        {NTV2_FORMAT_1080p_5000_A, false, false},
    };
    for (const auto& [format, sixG, twelveG] : cases) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Workbench bench(DEVICE_ID_KONA5_8KMK);
        bench.Loop(format);
        bench.Show(NTV2_CHANNEL1, Noise(format));
        EXPECT_EQ(Output(bench, 0).out6G, sixG);
        EXPECT_EQ(Output(bench, 0).out12G, twelveG);
        EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), Noise(format));

        // Without the driver's tasks the output keeps the speed that was written.
        bench.card.SetEveryFrameServices(NTV2_DISABLE_TASKS);
        bench.card.SetSDIOut6GEnable(NTV2_CHANNEL1, false);
        bench.card.SetSDIOut12GEnable(NTV2_CHANNEL1, false);
        bench.rig.Step();
        EXPECT_EQ(bench.PictureOn(Sdi(1)).empty(), sixG || twelveG);
    }
}

TEST(DriverMonitor, TheHdmiOutputTakesTheStandardRateAndColoursOfItsSource) {
    const struct {
        NTV2VideoFormat format;
        NTV2OutputXptID source;
        NTV2Standard standard;
        NTV2FrameRate rate;
        NTV2LHIHDMIColorSpace colours;
    } cases[] = {
        {NTV2_FORMAT_1080i_5000, NTV2_XptFrameBuffer1YUV, NTV2_STANDARD_1080, NTV2_FRAMERATE_2500,
         NTV2_LHIHDMIColorSpaceYCbCr},
        {NTV2_FORMAT_1080psf_2500_2, NTV2_XptFrameBuffer1YUV, NTV2_STANDARD_1080p, NTV2_FRAMERATE_2500,
         NTV2_LHIHDMIColorSpaceYCbCr},
        {NTV2_FORMAT_720p_5994, NTV2_XptCSC1VidRGB, NTV2_STANDARD_720, NTV2_FRAMERATE_5994, NTV2_LHIHDMIColorSpaceRGB},
    };
    for (const auto& [format, source, standard, rate, colours] : cases) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Workbench bench(DEVICE_ID_IO4KPLUS);
        bench.SetUpStores(NTV2_CHANNEL1, 1, format);
        bench.Connect({{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1YUV}, {NTV2_XptHDMIOutQ1Input, source}});
        bench.rig.Step();
        const HdmiOutputState hdmi = bench.rig.State().hdmi;
        EXPECT_EQ(hdmi.standard, standard);
        EXPECT_EQ(hdmi.rate, rate);
        EXPECT_EQ(hdmi.colorSpace, colours);
    }
}

TEST(DriverMonitor, FourQuadrantsOnHdmiMake4K) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    bench.SetUpStores(NTV2_CHANNEL1, 4, NTV2_FORMAT_4x1920x1080p_2500);
    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL1);
    bench.Connect({{NTV2_XptHDMIOutQ1Input, NTV2_XptFrameBuffer1YUV},
                   {NTV2_XptHDMIOutQ2Input, NTV2_XptFrameBuffer2YUV},
                   {NTV2_XptHDMIOutQ3Input, NTV2_XptFrameBuffer3YUV},
                   {NTV2_XptHDMIOutQ4Input, NTV2_XptFrameBuffer4YUV}});
    bench.rig.Step();
    EXPECT_EQ(bench.rig.State().hdmi.standard, NTV2_STANDARD_3840x2160p);
    EXPECT_EQ(bench.rig.State().hdmi.rate, NTV2_FRAMERATE_2500);
}

}  // namespace
}  // namespace ntv2sim::test
