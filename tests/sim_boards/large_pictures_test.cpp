/*
 * Checks pictures larger than one HD link or one frame store: split into squares, interleaved by
 * two samples, or carried whole on a single 12G link. The helpers wire frame stores straight to
 * connectors and cut the expected square out of a whole picture. Tests set up the stores, choose
 * squares or interleave, connect the routes and start the channel that leads the group, then
 * compare bytes on a connector or in the host's frame. Formats reported by an input are checked as
 * well, since they depend on how the links are marked.
 */
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

// The first two formats have the same size and rate, but kSquares is the name for a picture made
// of four HD ones, and kUhd for one whole. A square of kSquares is a kQuarter, and a square of k8K
// is a kUhd.
constexpr NTV2VideoFormat kSquares = NTV2_FORMAT_4x1920x1080p_2500;
constexpr NTV2VideoFormat kUhd = NTV2_FORMAT_3840x2160p_2500;
constexpr NTV2VideoFormat k8K = NTV2_FORMAT_4x3840x2160p_2500;
constexpr NTV2VideoFormat kQuarter = NTV2_FORMAT_1080p_2500;

NTV2Channel Channel(int _index) {
    return GetNTV2ChannelForIndex(_index);
}

// Cuts one quarter out of a picture with two bytes a pixel: 0 and 1 are the upper left and right,
// 2 and 3 the lower ones. _width is that of the whole picture in pixels, which is also the number
// of bytes in half a row. For a width of 3840 a row has 7680 bytes, so square 3 starts in row 1080
// at byte 3840. Other pixel sizes would be cut wrongly.
Bytes Square(const Bytes& _picture, size_t _width, size_t _index) {
    const size_t rowBytes = 2 * _width;
    const size_t rows = _picture.size() / rowBytes / 2;
    Bytes square;
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* start = &_picture[(_index / 2 * rows + row) * rowBytes + _index % 2 * _width];
        square.insert(square.end(), start, start + _width);
    }
    return square;
}

// Store i goes to the connector with the same number and no multiplexer between, which carries
// squares but not two-sample interleave. The connectors are also turned to output.
void RouteSquaresOut(Workbench& _bench) {
    for (int i = 0; i < 4; ++i) {
        _bench.card.SetSDITransmitEnable(Channel(i), true);
        _bench.Connect({{GetSDIOutputInputXpt(Channel(i)), GetFrameStoreOutputXptFromChannel(Channel(i))}});
    }
}

// _first is the index of the first channel of the group: 4 joins inputs 5 to 8 to the stores of
// channels 5 to 8.
void RouteSquaresIn(Workbench& _bench, int _first) {
    for (int i = _first; i < _first + 4; ++i) {
        _bench.Connect({{GetFrameStoreInputXptFromChannel(Channel(i)), GetSDIInputOutputXptFromChannel(Channel(i))}});
    }
}

TEST(LargePictures, SquaresSplitAndJoinAsTheyAreCabled) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL1, 8, kSquares);
    RouteSquaresOut(bench);
    RouteSquaresIn(bench, 4);
    for (int i = 1; i <= 4; ++i) bench.rig.Cable(Sdi(i), Sdi(i + 4));
    // Only the receiving group is set to squares for now; the sending one follows after the check
    // that its picture stays black.
    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL5);
    bench.StartInput(NTV2_CHANNEL5);
    bench.StartOutput(NTV2_CHANNEL1);

    // The format alone selects two-sample interleave, which these routes cannot carry.
    const Bytes picture = Noise(kSquares);
    bench.Show(NTV2_CHANNEL1, picture);
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), Black(kQuarter));

    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL1);
    bench.rig.Step();
    // The board names each square's own picture in its link's payload identifier, as the driver does without
    // interleave.
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI5), kQuarter);
    for (int i = 0; i < 4; ++i) EXPECT_SAME_BYTES(bench.PictureOn(Sdi(i + 1)), Square(picture, 3840, i)) << i;
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL5).video, picture);

    // Output 3 now feeds input 6 and channel 8 is off. Each square must show what its own input
    // receives, so the upper right one gets the sender's lower left, and the last one is black.
    bench.rig.Cable(Sdi(3), Sdi(6));
    bench.card.DisableChannel(NTV2_CHANNEL8);
    bench.rig.Step();
    const Bytes& miswired = bench.Receive(NTV2_CHANNEL5).video;
    EXPECT_SAME_BYTES(Square(miswired, 3840, 0), Square(picture, 3840, 0));
    EXPECT_SAME_BYTES(Square(miswired, 3840, 1), Square(picture, 3840, 2));
    EXPECT_SAME_BYTES(Square(miswired, 3840, 3), Black(kQuarter));
}

// AJA's driver follows an output's route back to its frame store, and one of a group in two-sample interleave marks
// the link as interleaved: its payload identifier has the quad-link 2160-line standard, which the SDK reads back as
// the whole picture under the name of its squares. The squares of a group name their own pictures.
TEST(LargePictures, LinksOfAnInterleavedFrameStoreGroupNameTheWholePicture) {
    for (const bool squares : {false, true}) {
        SCOPED_TRACE(squares ? "squares" : "interleave");
        Workbench bench;
        bench.SetUpStores(NTV2_CHANNEL1, 4, kSquares);
        bench.card.Set4kSquaresEnable(squares, NTV2_CHANNEL1);
        bench.card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
        // The route through the multiplexer is the same in both rounds, so the reported name can
        // differ only through the squares setting. One link is enough to see it.
        bench.Connect({{GetTSIMuxInputXptFromChannel(NTV2_CHANNEL1), GetFrameStoreOutputXptFromChannel(NTV2_CHANNEL1)},
                       {GetSDIOutputInputXpt(NTV2_CHANNEL1), GetTSIMuxOutputXptFromChannel(NTV2_CHANNEL1)}});
        bench.rig.Cable(Sdi(1), Sdi(5));
        bench.StartOutput(NTV2_CHANNEL1);
        bench.rig.Step();
        EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI5), squares ? kQuarter : kSquares);
    }
}

// Squares belong to a group of four channels. Setting channel 2 to HD leaves channel 1 with one
// square's format, while the group of channels 5 to 8 keeps its own.
TEST(LargePictures, AnHdFormatOnOneChannelEndsTheSquaresOfItsGroup) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL1, 8, kSquares);
    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL1);
    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL5);
    bench.SetUpStores(NTV2_CHANNEL2, 1, kHd);
    EXPECT_EQ(bench.rig.VideoFormat(NTV2_CHANNEL1), kQuarter);
    EXPECT_EQ(bench.rig.VideoFormat(NTV2_CHANNEL5), kSquares);

    // Outside multi-format mode a format set on one channel holds for the whole board, so channel
    // 8 changes with channel 3.
    bench.card.SetMultiFormatMode(false);
    bench.SetUpStores(NTV2_CHANNEL3, 1, kSd);
    EXPECT_EQ(bench.rig.VideoFormat(NTV2_CHANNEL8), kSd);
}

TEST(LargePictures, OneLinkCarries4KOnlyToA12GInput) {
    Workbench bench(DEVICE_ID_KONA5_8KMK);
    bench.Loop(kUhd);
    // Noise has to return the same bytes each time for one format, as the expected picture is made
    // anew two lines below.
    bench.Show(NTV2_CHANNEL1, Noise(kUhd));
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kUhd);
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL2).video, Noise(kUhd));

    // The same output is now cabled to a second board, which AddBoard puts at index 1. Its input
    // cannot take the link and reports no format at all, rather than a wrong one.
    bench.rig.Cable(Sdi(1), Sdi(1, bench.rig.AddBoard(DEVICE_ID_CORVID88)));
    EXPECT_EQ(CNTV2Card(1).GetInputVideoFormat(NTV2_INPUTSOURCE_SDI1), NTV2_FORMAT_UNKNOWN);
}

TEST(LargePictures, Without12GRoutingOneLinkEntersOnSdi1AndLeavesOnSdi3AsFour) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    const Generator generator{kUhd};
    bench.rig.Generate(Sdi(2), generator);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), NTV2_FORMAT_UNKNOWN);

    bench.rig.Generate(Sdi(1), generator);
    bench.card.SetSDITransmitEnable(NTV2_CHANNEL3, true);
    // The one link on connector 1 appears inside the board as four inputs, each with a quarter of
    // the picture, so all four must be routed on. Connector 3 sends its own quarter until its 12G
    // setting makes it carry the four outputs together.
    bench.Connect({{NTV2_XptSDIOut1Input, NTV2_XptSDIIn1},
                   {NTV2_XptSDIOut2Input, NTV2_XptSDIIn2},
                   {NTV2_XptSDIOut3Input, NTV2_XptSDIIn3},
                   {NTV2_XptSDIOut4Input, NTV2_XptSDIIn4}});
    EXPECT_EQ(bench.rig.Look(Sdi(3)).value_or(Frame()).format, kQuarter);
    bench.card.SetSDIOut12GEnable(NTV2_CHANNEL3, true);
    // The clock has not been stepped, so the picture is still the generator's first, number 0.
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(3)), generator.FrameAt(0).picture.Bytes());
}

TEST(LargePictures, EightKLeavesAndArrivesAsFour4KLinks) {
    Workbench bench(DEVICE_ID_KONA5_8KMK);
    bench.SetUpStores(NTV2_CHANNEL1, 4, k8K);
    bench.card.SetQuadQuadSquaresEnable(true);
    bench.rig.GenerateSquares(Sdi(1), {k8K});
    RouteSquaresIn(bench, 0);
    bench.StartInput(NTV2_CHANNEL1);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI4), kUhd);
    const Bytes picture = bench.Receive(NTV2_CHANNEL1).video;
    EXPECT_SAME_BYTES(picture, Picture::Pattern(k8K, false, 1).Bytes());

    // Channel 1 leads both directions, so its capture must end before the same four stores are
    // used for output.
    bench.card.AutoCirculateStop(NTV2_CHANNEL1);
    RouteSquaresOut(bench);
    bench.StartOutput(NTV2_CHANNEL1);
    bench.Show(NTV2_CHANNEL1, picture);
    // For a width of 7680 the third square starts at row 2160 and is a full 4K picture by itself.
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(3)), Square(picture, 7680, 2));
}

TEST(LargePictures, Hdmi4KReachesAPairOfFrameStoresThroughTheMultiplexers) {
    Workbench bench(DEVICE_ID_KONAHDMI);
    const Generator generator{.format = kUhd, .rgb = true};
    bench.rig.Generate(Hdmi(2), generator);
    NTV2LHIHDMIColorSpace colour{};
    EXPECT_TRUE(bench.card.GetHDMIInputColor(colour, NTV2_CHANNEL2) && colour == NTV2_LHIHDMIColorSpaceRGB);
    // The signal was generated as kUhd, but this input names it by its four squares, and the
    // stores are set up to match.
    ASSERT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_HDMI2), kSquares);

    bench.SetUpStores(NTV2_CHANNEL3, 2, kSquares, NTV2_FBF_ARGB);
    // Each store takes two of the four parts, so two stores are enough: parts 0 and 1 go to
    // channel 3, parts 2 and 3 to channel 4, the odd ones through the second inputs.
    for (UWord i = 0; i < 4; ++i) {
        const NTV2Channel pair = Channel(2 + i / 2);
        const bool second = i % 2 == 1;
        bench.Connect(
            {{GetTSIMuxInputXptFromChannel(pair, second),
              GetInputSourceOutputXpt(NTV2_INPUTSOURCE_HDMI2, false, true, i)},
             {GetFrameStoreInputXptFromChannel(pair, second), GetTSIMuxOutputXptFromChannel(pair, second, true)}});
    }
    bench.StartInput(NTV2_CHANNEL3);
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL3).video, generator.FrameAt(1).picture.Bytes());

    // Without its multiplexer the second part is black: pixels 2 and 3 of every four, on even rows.
    bench.Connect({{NTV2_XptFrameBuffer3DS2Input, NTV2_XptHDMIIn2Q2RGB}});
    bench.rig.Step();
    Bytes expected = generator.FrameAt(3).picture.Bytes();
    // A row has 15360 bytes, four to a pixel. In row 0, bytes 8 to 10 become 0 and byte 11 becomes
    // 255, as black is still opaque; byte 15368 lies in row 1 and is left alone.
    for (size_t at = 0; at < expected.size(); ++at) {
        if (at / (size_t{3840} * 4) % 2 == 0 && at % 16 >= 8) expected[at] = at % 4 == 3 ? 255 : 0;
    }
    EXPECT_SAME_BYTES(bench.Receive(NTV2_CHANNEL3).video, expected);
}

TEST(LargePictures, SquaresAreJoinedForHdmiAndHalvedForTheMonitor) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    bench.SetUpStores(NTV2_CHANNEL1, 4, kSquares);
    bench.card.Set4kSquaresEnable(true, NTV2_CHANNEL1);
    // The casts rely on the four inputs of each group having consecutive values in the SDK's
    // enumeration.
    for (int i = 0; i < 4; ++i) {
        const NTV2OutputXptID store = GetFrameStoreOutputXptFromChannel(Channel(i));
        bench.Connect({{static_cast<NTV2InputXptID>(NTV2_XptHDMIOutQ1Input + i), store},
                       {static_cast<NTV2InputXptID>(NTV2_Xpt4KDCQ1Input + i), store}});
    }
    bench.Connect({{NTV2_XptSDIOut5Input, NTV2_Xpt4KDownConverterOut}});
    bench.StartOutput(NTV2_CHANNEL1);
    // Four pixels of different luma and chroma, so that the halved picture shows which values were
    // averaged: luma 20 and 40 give 30, 60 and 80 give 70, and chroma 100 and 110 give 105, 200
    // and 210 give 205.
    const Bytes picture = Repeated(kSquares, kYcbcr, {100, 20, 200, 40, 110, 60, 210, 80});
    bench.Show(NTV2_CHANNEL1, picture);

    EXPECT_SAME_BYTES(bench.PictureOn(Hdmi()), picture);
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(5)), Repeated(kQuarter, kYcbcr, {105, 30, 205, 70}));
    // The stores still deliver YCbCr, so a converter set to RGB has no picture to give and the
    // monitor output turns black.
    bench.card.Enable4KDCRGBMode(true);
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(5)), Black(kQuarter));
}

}  // namespace
}  // namespace ntv2sim::test
