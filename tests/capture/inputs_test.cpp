// Each kind of input and routing, judged by the picture and the sound that reach a reader.
#include <algorithm>

#include "capture/input_plan.h"
#include "fixture.h"

#include <ntv2signalrouter.h>

namespace kx::test {
namespace {

// Decides how the rig sends the signal: Generate on one connector, or GenerateSquares for a
// picture divided over several.
enum class Cabling { OneLink, Squares };

// One row of the table below: what is sent into which connector of which board, and what the
// reader and the locks must show for it.
struct InputCase {
    const char* name;
    NTV2DeviceID model;
    ntv2sim::Connector input;
    NTV2VideoFormat sent;
    eMVideoFormat format;
    // The channels that must be locked while capturing, in the form of LockedChannels: "5678" for
    // a group that begins at channel 5.
    const char* locked;
    uint32_t wanted = 0;    // a FourCC to ask for, with the format
    uint32_t expected = 0;  // where it is not "HDYC"
    // The signal itself is RGB. Where this differs from the expected FourCC, the board has to
    // convert the colours.
    bool sentAsRgb = false;
    Cabling cabling = Cabling::OneLink;
};

constexpr uint32_t kHdyc = kFourCC_HDYC;
constexpr uint32_t kArgb = kFourCC_ARGB32;
constexpr auto k4K = NTV2_FORMAT_4x1920x1080p_2500;
constexpr auto k8K = NTV2_FORMAT_4x3840x2160p_2500;
constexpr auto kHd = NTV2_FORMAT_1080i_5000;

// The name becomes part of the test's name, so gtest needs it unique and without spaces or dashes.
// Rows that want kArgb but expect something else cover boards that cannot deliver it and fall back
// to HDYC without failing.
constexpr InputCase kInputs[] = {
    {"Sd", DEVICE_ID_CORVID88, Sdi(1), NTV2_FORMAT_625_5000, eMVF_PAL, "1", 0, kFourCC_UYVY},
    {"OwnSdiInput", DEVICE_ID_CORVID88, Sdi(7), NTV2_FORMAT_720p_5994, eMVF_HD720_5994p, "7"},
    {"LevelB", DEVICE_ID_CORVID88, Sdi(2), NTV2_FORMAT_1080p_5000_B, eMVF_HD1080_50p, "2"},
    {"Argb", DEVICE_ID_CORVID88, Sdi(3), kHd, eMVF_HD1080_50i, "3", kArgb, kArgb},
    {"ArgbThatTheBoardLacks", DEVICE_ID_CORVID1, Sdi(1), kHd, eMVF_HD1080_50i, "1", kArgb},
    {"ArgbWithoutConverter", DEVICE_ID_KONA5_8KMK, Sdi(3), kHd, eMVF_HD1080_50i, "3", kArgb},
    {"Quadrants", DEVICE_ID_CORVID88, Sdi(5), k4K, eMVF_4K_UHD_25p, "5678", kHdyc, 0, false, Cabling::Squares},
    {"QuadrantsInOneFormatMode", DEVICE_ID_CORVID24, Sdi(1), k4K, eMVF_4K_UHD_25p, "1234", kHdyc, 0, false,
     Cabling::Squares},
    {"QuadrantsOfLevelB", DEVICE_ID_CORVID88, Sdi(1), NTV2_FORMAT_4x1920x1080p_5000_B, eMVF_4K_UHD_50p, "1234", kHdyc,
     0, false, Cabling::Squares},
    {"QuadrantsInDualLinkRgb", DEVICE_ID_CORVID88, Sdi(1), k4K, eMVF_4K_UHD_25p, "1234", kArgb, kArgb, true,
     Cabling::Squares},
    {"Sdi12G", DEVICE_ID_KONA5_8KMK, Sdi(2), NTV2_FORMAT_3840x2160p_5000, eMVF_4K_UHD_50p, "2", kHdyc},
    {"Sdi8KHasNoArgb", DEVICE_ID_KONA5_8KMK, Sdi(1), k8K, eMVF_8K_UHD_25p, "1234", kArgb, 0, false, Cabling::Squares},
    {"OwnHdmiInput", DEVICE_ID_KONAHDMI, Hdmi(3), kHd, eMVF_HD1080_50i, "3"},
    {"HdmiToArgb", DEVICE_ID_IO4KPLUS, Hdmi(1), kHd, eMVF_HD1080_50i, "1", kArgb, kArgb},
    {"HdmiInRgb", DEVICE_ID_KONAHDMI, Hdmi(2), kHd, eMVF_HD1080_50i, "2", 0, 0, true},
    {"Hdmi4K", DEVICE_ID_KONAHDMI, Hdmi(1), k4K, eMVF_4K_UHD_25p, "12", kHdyc},
    {"Hdmi4KInRgb", DEVICE_ID_KONAHDMI, Hdmi(1), k4K, eMVF_4K_UHD_25p, "12", 0, 0, true},
    {"Hdmi4KInRgbToArgb", DEVICE_ID_KONAHDMI, Hdmi(1), k4K, eMVF_4K_UHD_25p, "12", kArgb, kArgb, true},
    {"Hdmi4KWithOthersConverters", DEVICE_ID_IO4KPLUS, Hdmi(1), k4K, eMVF_4K_UHD_25p, "1234", kArgb, kArgb},
    {"Analog", DEVICE_ID_KONALHEPLUS, ntv2sim::Analog(), NTV2_FORMAT_525_5994, eMVF_NTSC, "1", 0, kFourCC_UYVY},
    {"AnalogToArgb", DEVICE_ID_KONALHEPLUS, ntv2sim::Analog(), kHd, eMVF_HD1080_50i, "1", kArgb, kArgb},
};

// One grey in both colour spaces: 16 + 219 * 191 / 255 is 180.
constexpr std::array<uint8_t, 4> kGreyYCbCr = {128, 180, 128, 180};
// Four bytes make one pixel here but two pixels in the YCbCr pattern, so both patterns repeat
// every four bytes and can share one comparison.
constexpr std::array<uint8_t, 4> kGreyRgb = {191, 191, 191, 255};

// Counts bytes that are more than one step off, which leaves room for the rounding of a
// conversion: against 180, a byte of 181 passes and 182 counts.
size_t BytesOffGrey(std::span<const uint8_t> _picture, bool _rgb) {
    const auto& grey = _rgb ? kGreyRgb : kGreyYCbCr;
    size_t count = 0;
    for (size_t i = 0; i < _picture.size(); ++i) count += std::abs(_picture[i] - grey[i % 4]) > 1 ? 1 : 0;
    return count;
}

class Inputs : public CaptureTest, public testing::WithParamInterface<InputCase> {};

TEST_P(Inputs, ReaderGetsWhatWasSent) {
    const InputCase& input = GetParam();
    const bool rgb = input.expected == kArgb;
    // True when the sent and the delivered colour space differ, as for "HdmiInRgb", which is sent
    // in RGB and read as HDYC.
    const bool converted = rgb != input.sentAsRgb;
    Generator generator{.format = input.sent, .rgb = input.sentAsRgb};
    if (converted) {
        // A converted pattern could not be compared byte by byte, so a flat grey with a known
        // value in both colour spaces takes its place. The sound stays the generator's own.
        generator.edit = [&](uint32_t, ntv2sim::Frame& _frame) {
            _frame.picture = ntv2sim::Picture::Filled(input.sent, !rgb, rgb ? kGreyYCbCr : kGreyRgb);
        };
    }
    AddBoard(input.model);
    input.cabling == Cabling::Squares ? rig.GenerateSquares(input.input, generator)
                                      : rig.Generate(input.input, generator);

    // The channel has the same index as the connector, which is why the row with Sdi(7) expects
    // channel 7 to be locked.
    Host host = Open(static_cast<NTV2Channel>(input.input.index));
    // Want already starts the capture, so for HDMI and analog rows with a FourCC the line-in is
    // changed while it runs. The wish has to survive that change.
    if (input.wanted != 0) ThrowIfFailed(host.Want(input.format, input.wanted));
    if (input.input.kind == ntv2sim::Connector::Kind::Hdmi) host.Set(L"line-in", L"hdmi");
    if (input.input.kind == ntv2sim::Connector::Kind::Analog) host.Set(L"line-in", L"analog");
    const Frame frame = host.Next();

    const AVProps props = InfoOf(frame).props;
    EXPECT_EQ(props.video.videoFormat, input.format);
    EXPECT_EQ(props.video.fourCC, input.expected != 0 ? input.expected : kHdyc);
    // A negative height marks a picture stored from the bottom up, which is expected for ARGB and
    // not for YCbCr.
    EXPECT_EQ(props.video.height < 0, rgb);
    EXPECT_EQ(LockedChannels(), input.locked);
    if (converted) {
        EXPECT_EQ(BytesOffGrey(PixelsOf(frame), rgb), 0U);
    } else {
        EXPECT_TRUE(HasPictureOf(frame, generator));
    }
    const auto samples = AudioOf<int32_t>(frame);
    ASSERT_FALSE(samples.empty());
    // A zero sample would mean silence or another input's sound, so not one is accepted.
    EXPECT_EQ(std::ranges::count(samples, 0), 0) << "the sound is not that of this input";
}

INSTANTIATE_TEST_SUITE_P(All, Inputs, testing::ValuesIn(kInputs), [](const auto& _info) { return _info.param.name; });

using Input = CaptureTest;

TEST_F(Input, Hdmi4KWaitsForTheSecondFrameStoreAndGivesItBack) {
    AddBoard(DEVICE_ID_KONAHDMI);
    rig.Generate(Hdmi(1), {k4K});
    // HDMI in 4K needs the frame stores 1 and 2, and here a neighbour holds the second.
    CAutoObj<AJALocker> neighbour = AJALocker::LockChannel(NameOf(NTV2_CHANNEL2));
    const ntv2sim::FrameStoreState before = rig.State().channels[1];
    Host host = Open();
    // The start succeeds although the format cannot be captured yet, because the signal is
    // detected afterwards. The log line is the sign that this was tried and refused.
    ASSERT_EQ(host.Start(), S_OK);
    ASSERT_TRUE(log.WaitFor("DetectAndLockInputFormat() FAILED hr=80070964"));
    EXPECT_EQ(rig.State().channels[1], before);

    neighbour.Release();
    // No new start is called: the capture tries again by itself and gets the second channel once
    // the lock is free.
    EXPECT_TRUE(HasPictureOf(host.Next(), {k4K}));
    rig.Generate(Hdmi(1), {kHd});
    EXPECT_TRUE(HasPictureOf(host.FirstOfSetup(2), {kHd}));
    // HD needs one frame store, so channel 2 must have been given back during the new set-up.
    EXPECT_EQ(LockedChannels(), "1");
}

TEST_F(Input, Hdmi4KOnTheSecondInputBorrowsTheSecondPairAndLeavesTheFirstChannelAlone) {
    AddBoard(DEVICE_ID_KONAHDMI);
    rig.Generate(Hdmi(1), {kHd});
    rig.Generate(Hdmi(2), {kHd});
    Host first = Open();
    first.Next();
    // Kept to show at the end that the first channel's frame store was never touched while the
    // second input changed its format twice.
    const ntv2sim::FrameStoreState before = rig.State().channels[0];
    Host host = Open(NTV2_CHANNEL2);
    host.Next();

    rig.Generate(Hdmi(2), {k4K});
    // Channel 2 cannot pair with store 1, which is in use, so its 4K picture goes through stores 3
    // and 4. The rig has to be stepped and watched there.
    host.WatchStore(NTV2_CHANNEL3);
    const Frame frame = host.FirstOfSetup(1);
    EXPECT_TRUE(HasPictureOf(frame, {k4K}));
    EXPECT_FALSE(AudioOf<int32_t>(frame).empty());
    EXPECT_EQ(std::ranges::count(AudioOf<int32_t>(frame), 0), 0);
    EXPECT_EQ(LockedChannels(), "1234");
    // Channel 2 keeps its lock, as "1234" shows, but its own frame store must rest while the
    // borrowed pair works.
    EXPECT_EQ(rig.Status(NTV2_CHANNEL2).state, NTV2_AUTOCIRCULATE_DISABLED);

    rig.Generate(Hdmi(2), {kHd});
    host.WatchStore(NTV2_CHANNEL2);
    // This is store 2's second set-up: the first was for HD before the 4K signal. The borrowed
    // pair is unlocked again.
    EXPECT_TRUE(HasPictureOf(host.FirstOfSetup(2), {kHd}));
    EXPECT_EQ(LockedChannels(), "12");
    EXPECT_EQ(rig.State().channels[0], before);
    EXPECT_EQ(rig.Status(NTV2_CHANNEL1).starts, 1U);
}

TEST_F(Input, LinkThatNamesThe8KPictureNeedsAllFourChannels) {
    // No board is added to the rig, so the plan has to follow from the model, the channel and the
    // signal alone.
    CNTV2Card card;
    const BoardChannel channel{card, DEVICE_ID_KONA5_8KMK, NameOf(NTV2_CHANNEL1)};
    const InputSignal signal{NTV2_INPUTSOURCE_SDI1, k8K};
    EXPECT_FALSE(MakeInputPlan(channel, {}, signal));
    // The fallback to an empty plan lets a refusal show up as failed expectations instead of an
    // access to an empty optional.
    const InputPlan plan = MakeInputPlan(channel, {.quadrants = true}, signal).value_or(InputPlan());
    EXPECT_EQ(plan.format, k8K);
    EXPECT_EQ(plan.stores, ChannelsFrom(NTV2_CHANNEL1, 4));
}

// Only links of two-sample interleave name the whole 4K picture on 3G. They go through the multiplexers of the pair of
// frame stores, as AJA's own capture routes them, whatever the host asked for.
TEST_F(Input, LinkThatNamesThe4KPictureIsInterleavedIntoAPair) {
    CNTV2Card card;
    // The second row shows how the numbers shift: links 5 to 8 end in stores 5 and 6 but use
    // multiplexers 3 and 4. The last two rows must give no plan at all.
    const struct {
        const char* name;
        NTV2DeviceID model;
        NTV2Channel channel;
        std::vector<NTV2Channel> stores;  // none when refused
        NTV2Channel firstMultiplexer;
    } cases[] = {
        {"Io 4K Plus", DEVICE_ID_IO4KPLUS, NTV2_CHANNEL1, {NTV2_CHANNEL1, NTV2_CHANNEL2}, NTV2_CHANNEL1},
        {"second group", DEVICE_ID_CORVID88, NTV2_CHANNEL5, {NTV2_CHANNEL5, NTV2_CHANNEL6}, NTV2_CHANNEL3},
        {"not the first link", DEVICE_ID_CORVID88, NTV2_CHANNEL2, {}, {}},
        {"12G routing", DEVICE_ID_KONA5_8KMK, NTV2_CHANNEL1, {}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const BoardChannel channel{card, row.model, NameOf(row.channel)};
        const InputSignal signal{NTV2ChannelToInputSource(row.channel), k4K};
        for (const bool quadrants : {false, true}) {
            const std::optional<InputPlan> plan = MakeInputPlan(channel, {.quadrants = quadrants}, signal);
            ASSERT_EQ(plan.has_value(), !row.stores.empty());
            if (!plan) continue;
            EXPECT_EQ(plan->layout, InputPlan::Layout::Pair);
            EXPECT_EQ(plan->format, k4K);
            EXPECT_EQ(plan->stores, row.stores);
            // Two links share one multiplexer and one frame store. In the second row, quarter 3
            // comes from SDI 8, enters the second input of multiplexer 4 and leaves for the second
            // input of store 6.
            for (UWord quarter = 0; quarter < kQuadrants; ++quarter) {
                const NTV2Channel multiplexer = ChannelAfter(row.firstMultiplexer, quarter / 2);
                const bool second = quarter % 2 != 0;
                const Route in{GetTSIMuxInputXptFromChannel(multiplexer, second),
                               GetSDIInputOutputXptFromChannel(ChannelAfter(row.channel, quarter))};
                const Route out{GetFrameStoreInputXptFromChannel(row.stores[quarter / 2], second),
                                GetTSIMuxOutputXptFromChannel(multiplexer, second, false)};
                // Exactly one, because a route listed twice would be as wrong as a missing one.
                EXPECT_TRUE(std::ranges::count(plan->routes, in) == 1) << quarter;
                EXPECT_TRUE(std::ranges::count(plan->routes, out) == 1) << quarter;
            }
        }
    }
}

TEST_F(Input, QuadrantsTakeTheirFixedFramesUnlessAnotherRingLiesThere) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.GenerateSquares(Sdi(1), {k4K});
    rig.Generate(Sdi(5), {kHd});
    // The host lives only inside the lambda, so its ring is free again before the next call. The
    // pair holds the first and last frame, both inclusive.
    const auto ringOfQuadrants = [&] {
        Host host = Open();
        EXPECT_EQ(host.Want(eMVF_4K_UHD_25p), S_OK);
        EXPECT_TRUE(HasPictureOf(host.Next(), {k4K}));
        return std::pair(rig.Status(NTV2_CHANNEL1).startFrame, rig.Status(NTV2_CHANNEL1).endFrame);
    };
    EXPECT_EQ(ringOfQuadrants(), std::pair(0, 7));

    // Seven frames of 8 MB reach into the second frame of 32 MB.
    Host neighbour = Open(NTV2_CHANNEL5);
    neighbour.Next();
    // The neighbour's 56 MB end inside frame 1 of 32 MB, so the ring moves up to frame 2 and its
    // eight frames end at 9.
    EXPECT_EQ(ringOfQuadrants(), std::pair(2, 9));
}

// An idle frame store that is left enabled still captures into its present frame, or shows it: the quadrants' ring
// keeps clear of it, as the board's own placement does.
TEST_F(Input, QuadrantsKeepClearOfTheFramePresentedByAnIdleFrameStore) {
    struct Case {
        const char* name;
        bool capturing;
        ULWord frame;  // of 8 MB
        std::pair<int, int> ring;
    };
    // Four frames of 8 MB fit into one of 32 MB. Frame 2 lies in large frame 0, so the ring begins
    // at 1. Frame 30 lies in large frame 7, the last of the usual ring, so the ring begins at 8.
    const Case cases[] = {
        {"capturing into the first frame", true, 2, {1, 8}},
        {"showing the last frame", false, 30, {8, 15}},
    };
    AddBoard(DEVICE_ID_CORVID88);
    rig.GenerateSquares(Sdi(1), {k4K});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the board's state, so no lock and no running ring gives the idle
        // store away. The placement has to find it by its enabled flag and its frame.
        rig.Change([&](ntv2sim::BoardState& _state) {
            ntv2sim::FrameStoreState& idle = _state.channels[NTV2_CHANNEL6];
            idle.enabled = true;
            idle.capturing = c.capturing;
            (c.capturing ? idle.inputFrame : idle.outputFrame) = c.frame;
        });
        Host host = Open();
        EXPECT_EQ(host.Want(eMVF_4K_UHD_25p), S_OK);
        EXPECT_TRUE(HasPictureOf(host.Next(), {k4K}));
        EXPECT_EQ(std::pair(rig.Status(NTV2_CHANNEL1).startFrame, rig.Status(NTV2_CHANNEL1).endFrame), c.ring);
        // TearDown checks this too, but here a misuse is reported together with the case that
        // caused it.
        EXPECT_EQ(rig.Misuses(), std::vector<std::string>());
    }
}

TEST_F(Input, LineInRestartsOnlyForAnotherKindAndKeepsWhatWasAskedFor) {
    AddBoard(DEVICE_ID_IO4KPLUS);
    rig.Generate(Sdi(1), {kHd});
    rig.Generate(Hdmi(1), {NTV2_FORMAT_720p_5000});
    Host host = Open();
    ASSERT_EQ(host.Want(eMVF_HD1080_50i, kArgb), S_OK);
    ASSERT_EQ(host.Want(AudProps{8, 48000, 32}), S_OK);
    host.Next();
    // The two wishes above may each have caused a set-up, so the count is taken as it stands and
    // not assumed to be 1.
    const uint64_t setups = rig.Status(NTV2_CHANNEL1).starts;

    // The input is SDI already, and the second value names no input at all. Neither may disturb
    // the capture, which the unbroken frame and the unchanged count prove.
    host.Set(L"line-in", L"SDI");
    host.Set(L"line-in", L"no such input");
    EXPECT_FALSE(IsBreak(host.Next()));
    EXPECT_EQ(rig.Status(NTV2_CHANNEL1).starts, setups);

    host.Set(L"line-in", L"HDMI");
    const Frame frame = host.FirstOfSetup(setups + 1);
    EXPECT_TRUE(IsBreak(frame));
    // The format follows the new signal, 720p, although 1080i was asked for. The FourCC and the
    // audio channels are still those of the request.
    EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_HD720_50p);
    EXPECT_EQ(InfoOf(frame).props.video.fourCC, kArgb);
    EXPECT_EQ(InfoOf(frame).props.audio.channels, 8);
}

TEST_F(Input, LineInThatIsNoOptionDetectsNothingAndAnOpenResetsIt) {
    AddBoard(DEVICE_ID_KONALHEPLUS);
    rig.Generate(Sdi(1), {kHd});
    Host host = Open();
    int options = 0;
    ASSERT_EQ(host->PropsOptionGetCount(CComBSTR(L"line-in").Get(), &options), S_OK);
    EXPECT_EQ(options, 2);

    // The value is accepted although it is not among this board's two options. The start then
    // succeeds as well, but no signal is found.
    host.Set(L"line-in", L"hdmi");
    ASSERT_EQ(host.Start(), S_OK);
    ASSERT_TRUE(log.WaitFor("INPUT NOT DETECTED"));
    host->DeviceClose();
    ASSERT_EQ(host.Start(), S_OK);
    // Closing and opening again put the line-in back to "sdi", so a wrong value does not outlast
    // the session.
    EXPECT_EQ(host.Get(L"line-in"), L"sdi");
    EXPECT_TRUE(HasPictureOf(host.Next(), {kHd}));
}

}  // namespace
}  // namespace kx::test
