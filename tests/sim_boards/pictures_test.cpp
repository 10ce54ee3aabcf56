/*
 * Sends known pictures through a simulated board and compares what comes out, nearly everywhere
 * byte for byte. Apart from the repacking test, which needs no board, each case builds its own
 * Workbench, so no setting carries over from one test to another. Loop prepares playing on channel
 * 1 and recording on channel 2; a test then changes routes or settings, puts a picture in with
 * Show, and reads the recording with Receive or the connector with PictureOn. Routes made after
 * Loop replace its own, so that order matters.
 */
#include <functional>

#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

// Noise is used because a flat picture would hide swapped or shifted samples. SDI carries 4:2:2,
// so for the planar 4:2:0 layout the added chroma rows must reduce to exactly the bytes that were
// sent.
TEST(Pictures, CrossACableUnchangedInEveryLayout) {
    for (const auto layout : {kYcbcr, NTV2_FBF_10BIT_YCBCR, NTV2_FBF_8BIT_YCBCR_YUY2, NTV2_FBF_8BIT_YCBCR_420PL3}) {
        SCOPED_TRACE(layout);
        Workbench bench;
        bench.Loop(kHd, layout);
        bench.Show(NTV2_CHANNEL1, Noise(kHd, layout));
        EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kHd);
        EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Noise(kHd, layout));
    }
}

TEST(Pictures, AreRepackedBetweenLayouts) {
    // Cb Y Cr Y = 40 80 C0 20, and the same in ten bits, three components to a word.
    const Bytes eightBit = {0x40, 0x80, 0xC0, 0x20};
    // Each component is the eight-bit value times four, in little-endian words filled from the
    // lowest bits. The first word is 0x30080100 and holds 0x100, 0x200 and 0x300, that is 40, 80
    // and C0. Four words hold twelve components, the shortest run in which groups of four and
    // words of three both come out whole.
    const Bytes tenBit = {0x00, 0x01, 0x08, 0x30, 0x80, 0x00, 0x04, 0x20,
                          0x00, 0x03, 0x02, 0x10, 0x00, 0x02, 0x0C, 0x08};
    for (const auto& [layout, unit] : {std::pair(NTV2_FBF_10BIT_YCBCR, tenBit),
                                       std::pair(NTV2_FBF_8BIT_YCBCR_YUY2, Bytes{0x80, 0x40, 0x20, 0xC0})}) {
        const Bytes packed = Repeated(kHd, layout, unit);
        EXPECT_SAME_BYTES(Picture::FromBytes(kHd, layout, packed).Bytes(), Repeated(kHd, kYcbcr, eightBit));
        // The first check unpacks the layout, this one packs it, so an error made alike in both
        // directions cannot cancel out.
        EXPECT_SAME_BYTES(Picture::Filled(kHd, false, {0x40, 0x80, 0xC0, 0x20}).Bytes(layout), packed);
    }
}

TEST(Pictures, NeedEveryStepOfTheWay) {
    struct Case {
        const char* name;
        std::function<void(CNTV2Card&)> spoil;
        // Tells faults ahead of the cable, which leave SDI 2 without a format, from those behind
        // it or in the reading of the pixels, where the format is still detected but the picture
        // is lost.
        bool hasSignal;
    };
    const Case cases[] = {
        {"output not turned", [](CNTV2Card& _card) { _card.SetSDITransmitEnable(NTV2_CHANNEL1, false); }, false},
        {"input turned", [](CNTV2Card& _card) { _card.SetSDITransmitEnable(NTV2_CHANNEL2, true); }, false},
        {"output not routed", [](CNTV2Card& _card) { _card.Disconnect(NTV2_XptSDIOut1Input); }, false},
        {"player disabled", [](CNTV2Card& _card) { _card.DisableChannel(NTV2_CHANNEL1); }, false},
        {"fed by itself", [](CNTV2Card& _card) { _card.Connect(NTV2_XptSDIOut1Input, NTV2_XptSDIIn2); }, false},
        {"read as RGB", [](CNTV2Card& _card) { _card.Connect(NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1RGB); }, true},
        {"input not routed", [](CNTV2Card& _card) { _card.Disconnect(NTV2_XptFrameBuffer2Input); }, true},
        {"recorder disabled", [](CNTV2Card& _card) { _card.DisableChannel(NTV2_CHANNEL2); }, true},
        {"formats differ",
         [](CNTV2Card& _card) { _card.SetVideoFormat(NTV2_FORMAT_1080p_2500, false, false, NTV2_CHANNEL2); }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Workbench bench;
        bench.Loop(kHd);
        test.spoil(bench.card);
        bench.Show(NTV2_CHANNEL1, Noise(kHd));
        EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), test.hasSignal ? kHd : NTV2_FORMAT_UNKNOWN);
        if (test.hasSignal) {
            EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Black(kHd));
        } else {
            // Without a signal the recorder never gets past starting, so there is no frame to
            // receive and compare.
            EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL2).state, NTV2_AUTOCIRCULATE_STARTING);
        }
    }
}

TEST(Pictures, ConverterUsesTheStandardsMatrixAndGivesTheKey) {
    // 100 % red in BT.709 and in BT.601, as Cb Y Cr Y.
    for (const auto& [format, red] :
         {std::pair(kHd, Bytes{102, 63, 240, 63}), std::pair(kSd, Bytes{90, 81, 240, 81})}) {
        Workbench bench;
        bench.Loop(format, NTV2_FBF_ARGB);
        bench.card.SetSDITransmitEnable(NTV2_CHANNEL3, true);
        bench.Connect({{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
                       {NTV2_XptSDIOut1Input, NTV2_XptCSC1VidYUV},
                       {NTV2_XptSDIOut3Input, NTV2_XptCSC1KeyYUV},
                       {NTV2_XptCSC2VidInput, NTV2_XptSDIIn2},
                       {NTV2_XptFrameBuffer2Input, NTV2_XptCSC2VidRGB}});
        // The bytes are blue, green, red, alpha: two red pixels, the first with alpha 0 and the
        // second with 255. The video output must ignore alpha and show the same red twice, while
        // the key output turns it into luma 16 and 235.
        bench.Show(NTV2_CHANNEL1, Repeated(format, NTV2_FBF_ARGB, {0, 0, 255, 0, 0, 0, 255, 255}));
        EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), Repeated(format, kYcbcr, red));
        EXPECT_SAME_BYTES(bench.PictureOn(Sdi(3)), Repeated(format, kYcbcr, {128, 16, 128, 235}));

        const Bytes& back = bench.Receive(NTV2_CHANNEL2).video;
        const int expected[] = {0, 0, 255, 255};
        // Looks at the last pixel only, and allows a difference of 1 because the way through
        // eight-bit YCbCr and back rounds.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(back[back.size() - 4 + i], expected[i], 1);
    }
}

TEST(Pictures, MixerKeysOverItsBackground) {
    Workbench bench;
    bench.rig.Generate(Sdi(2), {.format = kSd, .edit = [](uint32_t, Frame& _frame) {
                                    _frame.picture = Picture::Filled(kSd, false, {128, 116, 128, 116});
                                }});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd, NTV2_FBF_ARGB);
    bench.card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
    bench.Connect({{NTV2_XptCSC1VidInput, NTV2_XptFrameBuffer1RGB},
                   {NTV2_XptMixer1FGVidInput, NTV2_XptCSC1VidYUV},
                   {NTV2_XptMixer1FGKeyInput, NTV2_XptCSC1KeyYUV},
                   {NTV2_XptMixer1BGVidInput, NTV2_XptSDIIn2},
                   {NTV2_XptSDIOut1Input, NTV2_XptMixer1VidYUV}});
    bench.StartOutput(NTV2_CHANNEL1);
    // Grey that is 44 above black in luma, at an opacity of 0.2, over a background that is 100 above black.
    bench.Show(NTV2_CHANNEL1, Repeated(kSd, NTV2_FBF_ARGB, {51}));
    bench.card.SetMixerMode(0, NTV2MIXERMODE_MIX);

    // The last number is luma above black. Full raster ignores the key: 44. Shaped takes the
    // foreground as already multiplied and adds 0.8 of the background: 44 + 80. Unshaped
    // multiplies it first: 0.2 of 44 is about 9, plus 80. Coefficient 0x10000 is the foreground in
    // full; 0 leaves only the background, 100.
    const std::tuple<NTV2MixerKeyerInputControl, ULWord, int> cases[] = {
        {NTV2MIXERINPUTCONTROL_FULLRASTER, 0x10000, 44},
        {NTV2MIXERINPUTCONTROL_SHAPED, 0x10000, 44 + 80},
        {NTV2MIXERINPUTCONTROL_UNSHAPED, 0x10000, 9 + 80},
        {NTV2MIXERINPUTCONTROL_SHAPED, 0, 100},
    };
    for (const auto& [control, coefficient, luma] : cases) {
        bench.card.SetMixerFGInputControl(0, control);
        bench.card.SetMixerCoefficient(0, coefficient);
        EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), Repeated(kSd, kYcbcr, {128, static_cast<uint8_t>(16 + luma)}))
            << control << " " << coefficient;
    }
}

TEST(Pictures, DualLinkCarriesRgbOnlyWithBothStreams) {
    Workbench bench;
    bench.Loop(kHd, NTV2_FBF_ARGB);
    bench.Connect({{NTV2_XptDualLinkOut1Input, NTV2_XptFrameBuffer1RGB},
                   {NTV2_XptSDIOut1Input, NTV2_XptDuallinkOut1},
                   {NTV2_XptSDIOut1InputDS2, NTV2_XptDuallinkOut1DS2},
                   {NTV2_XptDualLinkIn2Input, NTV2_XptSDIIn2},
                   {NTV2_XptDualLinkIn2DSInput, NTV2_XptSDIIn2DS2},
                   {NTV2_XptFrameBuffer2Input, NTV2_XptDuallinkIn2}});
    bench.Show(NTV2_CHANNEL1, Noise(kHd, NTV2_FBF_ARGB));
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Noise(kHd, NTV2_FBF_ARGB));

    // Only the sending side loses its second stream; the input's routes stay. The recording must
    // then be opaque black, not a picture with part of its colour.
    bench.card.Disconnect(NTV2_XptSDIOut1InputDS2);
    bench.rig.Step();
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Repeated(kHd, NTV2_FBF_ARGB, {0, 0, 0, 255}));
}

// AJA's driver builds the payload identifier of an output's level A to B conversion from the frame store's level A
// format, with the flag of level B output: the SDK reads it back as level A, and only 3Gb present tells level B.
TEST(Pictures, LevelBNeedsTheInputsConversion) {
    constexpr NTV2VideoFormat kLevelA = NTV2_FORMAT_1080p_5000_A;
    Workbench bench;
    bench.Loop(kLevelA);
    bench.card.SetSDIOutLevelAtoLevelBConversion(0, true);
    bench.card.SetVideoFormat(NTV2_FORMAT_1080p_5000_B, false, false, NTV2_CHANNEL2);
    bench.Show(NTV2_CHANNEL1, Noise(kLevelA));
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kLevelA);
    bool levelB = false;
    EXPECT_TRUE(bench.card.GetSDIInput3GbPresent(levelB, NTV2_CHANNEL2));
    EXPECT_TRUE(levelB);
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Black(kLevelA));

    // Conversions count connectors from 0, so 1 is SDI 2. The recorder's format stays as set
    // above; this switch alone turns black into the picture.
    bench.card.SetSDIInLevelBtoLevelAConversion(1, true);
    bench.rig.Step();
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Noise(kLevelA));
}

TEST(Pictures, AnalogInputIsCapturedAndReachesTheAnalogOutput) {
    Workbench bench(DEVICE_ID_KONALHEPLUS);
    bench.rig.Generate(Analog(), {kSd});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptAnalogIn}, {NTV2_XptAnalogOutInput, NTV2_XptAnalogIn}});
    bench.StartInput(NTV2_CHANNEL1);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_ANALOG1), kSd);
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL1).video, Picture::Pattern(kSd, false, 1).Bytes());
    // The analog output is routed from the input itself, not from the frame store, so it already
    // shows pattern 2 while the recorded frame holds pattern 1.
    EXPECT_EQ(Picture::PatternNumber(bench.PictureOn(Analog())), 2U);
}

TEST(Pictures, BeginBehindTheVancLines) {
    Workbench bench;
    bench.Loop(kHd);
    bench.card.SetVANCMode(NTV2_VANCMODE_TALL, NTV2_CHANNEL1);
    // 32 lines of 1920 pixels at two bytes each, 122880 bytes, lie ahead of the picture in the
    // tall frame.
    constexpr ULWord kVancBytes = 32 * 1920 * 2;

    // Written from the top of the frame, the picture loses its first rows to them.
    Bytes shifted = Black(kHd);
    const Bytes picture = Noise(kHd);
    // Output row 0 shows row 32 of the picture, and the last 32 rows, which the transfer did not
    // reach, stay black.
    std::copy(picture.begin() + kVancBytes, picture.end(), shifted.begin());
    bench.Show(NTV2_CHANNEL1, picture);
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), shifted);

    HostFrame frame;
    frame.video = picture;
    // Starts the write behind the extra lines, so the first row of the picture lands where the
    // output begins to read.
    frame.transfer.acInVideoDMAOffset = kVancBytes;
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    bench.rig.Step(2);
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), picture);
}

}  // namespace
}  // namespace ntv2sim::test
