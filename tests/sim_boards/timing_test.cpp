// What a board locks its outputs to, and where their timing lies.
#include <utility>
#include <vector>

#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

// As the SDK: the reference is four bits in two registers, and boards of four channels or fewer have only the first.
TEST(Timing, ABoardOfFourChannelsTakesSdi5To8AsOtherSources) {
    const struct {
        NTV2DeviceID model;
        NTV2ReferenceSource asked;
        NTV2ReferenceSource taken;
    } cases[] = {
        {DEVICE_ID_CORVID88, NTV2_REFERENCE_INPUT5, NTV2_REFERENCE_INPUT5},
        {DEVICE_ID_CORVID88, NTV2_REFERENCE_INPUT8, NTV2_REFERENCE_INPUT8},
        {DEVICE_ID_IO4KPLUS, NTV2_REFERENCE_INPUT4, NTV2_REFERENCE_INPUT4},
        {DEVICE_ID_IO4KPLUS, NTV2_REFERENCE_INPUT5, NTV2_REFERENCE_EXTERNAL},
        {DEVICE_ID_IO4KPLUS, NTV2_REFERENCE_INPUT6, NTV2_REFERENCE_INPUT1},
        {DEVICE_ID_KONA5_8KMK, NTV2_REFERENCE_INPUT7, NTV2_REFERENCE_INPUT2},
        {DEVICE_ID_CORVID24, NTV2_REFERENCE_INPUT8, NTV2_REFERENCE_FREERUN},
        {DEVICE_ID_KONAIP_2110, NTV2_REFERENCE_SFP1_PTP, NTV2_REFERENCE_SFP1_PTP},
        {DEVICE_ID_CORVID24, NTV2_REFERENCE_SFP1_PTP, NTV2_REFERENCE_ANALOG_INPUT1},
        {DEVICE_ID_KONAHDMI, NTV2_REFERENCE_HDMI_INPUT3, NTV2_REFERENCE_HDMI_INPUT3},
    };
    for (const auto& [model, asked, taken] : cases) {
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " " << asked);
        Workbench bench(model);
        EXPECT_TRUE(bench.card.SetReference(asked));
        NTV2ReferenceSource source = NTV2_REFERENCE_INVALID;
        EXPECT_TRUE(bench.card.GetReference(source));
        EXPECT_EQ(source, taken);
    }
}

// Any choice ends a frame-pulse reference unless told to keep it; only external ends LTC on the reference connector.
TEST(Timing, AReferenceEndsAFramePulseAndExternalEndsLtcOnTheReference) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    const auto both = [&] {
        const BoardState state = bench.rig.State();
        return std::pair(state.framePulseReference, state.ltcOnReference);
    };
    bench.rig.Change([](BoardState& _state) { _state.framePulseReference = _state.ltcOnReference = true; });
    bench.card.SetReference(NTV2_REFERENCE_INPUT1, true);
    EXPECT_EQ(both(), std::pair(true, true));
    bench.card.SetReference(NTV2_REFERENCE_INPUT5);  // which this board takes as external
    EXPECT_EQ(both(), std::pair(false, true));
    bench.card.SetReference(NTV2_REFERENCE_EXTERNAL, true);
    EXPECT_EQ(both(), std::pair(false, false));
}

using Offsets = std::vector<std::pair<int, int>>;

Offsets OffsetsOf(Workbench& _bench) {
    Offsets offsets;
    for (const SdiState& output : _bench.rig.State().sdi)
        offsets.emplace_back(output.horizontalOffset, output.verticalOffset);
    return offsets;
}

// As the SDK's WriteOutputTimingControl: without multi-format mode a board that has the mode writes the timing of all
// its video channels' outputs, one without it that of output 1, whichever output is named; in the mode, the output's
// own. As its ReadOutputTimingControl, an offset is read, and the other one kept, from output 1's timing without the
// mode, and from the output's own in it. A format in OEM task mode puts the nominal timing.
TEST(Timing, WithoutMultiFormatModeAnOffsetOrAFormatMovesTheOutputsTogether) {
    const struct {
        NTV2DeviceID model;
        bool multiFormat;
        Offsets offsets;      // after output 2's: horizontal 5, vertical -2
        Offsets afterFormat;  // of channel 2, in OEM task mode
    } cases[] = {
        {DEVICE_ID_CORVID88, false, Offsets(8, {5, -2}), Offsets(8, {0, 0})},
        {DEVICE_ID_KONA5_8KMK,
         false,
         {{5, -2}, {5, -2}, {5, -2}, {5, -2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         Offsets(8, {0, 0})},
        {DEVICE_ID_KONALHEPLUS,
         false,
         {{5, -2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         Offsets(8, {0, 0})},
        {DEVICE_ID_CORVID88,
         true,
         {{3, 3}, {5, -2}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
         {{3, 3}, {0, 0}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
    };
    for (const auto& [model, multiFormat, offsets, afterFormat] : cases) {
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " multi-format " << multiFormat);
        Workbench bench(model);
        const bool mode = multiFormat;
        bench.rig.Change([&](BoardState& _state) {
            _state.multiFormat = mode;
            for (SdiState& output : _state.sdi) output.horizontalOffset = output.verticalOffset = mode ? 3 : 0;
        });
        EXPECT_TRUE(bench.card.SetVideoHOffset(5, 1));
        EXPECT_TRUE(bench.card.SetVideoVOffset(-2, 1));
        EXPECT_EQ(OffsetsOf(bench), offsets);
        std::pair<int, int> read;
        EXPECT_TRUE(bench.card.GetVideoHOffset(read.first, 1) && bench.card.GetVideoVOffset(read.second, 1));
        EXPECT_EQ(read, std::pair(5, -2));
        bench.card.SetEveryFrameServices(NTV2_OEM_TASKS);
        EXPECT_TRUE(bench.card.SetVideoFormat(kHd, false, false, NTV2_CHANNEL2));
        EXPECT_EQ(OffsetsOf(bench), afterFormat);
    }
}

// The retail way, which standard task mode always takes, puts back the first output's offsets.
TEST(Timing, ARetailFormatKeepsTheTimingOfTheFirstOutput) {
    Workbench bench;
    bench.card.SetMultiFormatMode(false);
    bench.card.SetVideoHOffset(4, 0);
    bench.rig.Change([](BoardState& _state) { _state.sdi[5].horizontalOffset = 9; });
    EXPECT_TRUE(bench.card.SetVideoFormat(kHd, false, false, NTV2_CHANNEL6));
    EXPECT_EQ(OffsetsOf(bench), Offsets(8, {4, 0}));
}

// As the SDK's IsMultiFormatCompatible: in multi-format mode rates of one family run side by side; a start of another
// is a misuse, which a board would run out of step.
TEST(Timing, MultiFormatModeRunsOnlyRatesOfOneFamilySideBySide) {
    const struct {
        NTV2VideoFormat second;
        bool runs;
    } cases[] = {
        {NTV2_FORMAT_720p_5000, true},  {NTV2_FORMAT_1080p_5000_B, true}, {NTV2_FORMAT_625_5000, true},
        {NTV2_FORMAT_720p_5994, false}, {NTV2_FORMAT_1080p_2400, false},
    };
    for (const auto& [second, runs] : cases) {
        SCOPED_TRACE(second);
        Workbench bench;
        bench.SetUpStores(NTV2_CHANNEL1, 1, kHd);
        bench.StartOutput(NTV2_CHANNEL1);
        bench.SetUpStores(NTV2_CHANNEL3, 1, second);
        ASSERT_TRUE(bench.card.AutoCirculateInitForInput(NTV2_CHANNEL3, 7));
        EXPECT_EQ(bench.card.AutoCirculateStart(NTV2_CHANNEL3), runs);
        EXPECT_EQ(bench.TakeMisuses(), runs ? 0U : 1U);
    }
}

// As AJA's SDK reads it, the field of an output is a bit of a status register, set in the second field; the driver's
// engines act when it is clear. A progressive picture interrupts once a frame, in its first field.
TEST(Timing, AnOutputTellsItsFieldByTheBitOfItsStatusRegister) {
    using namespace std::chrono_literals;
    Workbench bench;
    bench.card.SetMultiFormatMode(true);
    bench.SetUpStores(NTV2_CHANNEL1, 1, kHd);
    bench.SetUpStores(NTV2_CHANNEL6, 1, NTV2_FORMAT_720p_5000);
    const auto fields = [&] {
        std::array<NTV2FieldID, 2> found{NTV2_FIELD_INVALID, NTV2_FIELD_INVALID};
        EXPECT_TRUE(bench.card.GetOutputFieldID(NTV2_CHANNEL1, found[0]));
        EXPECT_TRUE(bench.card.GetOutputFieldID(NTV2_CHANNEL6, found[1]));
        ULWord first = 0;
        ULWord second = 0;
        bench.card.ReadRegister(kRegStatus, first);
        bench.card.ReadRegister(kRegStatus2, second);
        EXPECT_EQ((first >> 23) & 1U, found[0] == NTV2_FIELD1 ? 1U : 0U);
        EXPECT_EQ(second & (1U << 7), 0U);
        return found;
    };
    using Fields = std::array<NTV2FieldID, 2>;
    bench.rig.Step();
    EXPECT_EQ(fields(), (Fields{NTV2_FIELD0, NTV2_FIELD0}));
    bench.rig.Advance(20ms);
    EXPECT_EQ(fields(), (Fields{NTV2_FIELD1, NTV2_FIELD0}));
    bench.rig.Advance(10ms);
    EXPECT_EQ(fields(), (Fields{NTV2_FIELD1, NTV2_FIELD0}));
    bench.rig.Advance(10ms);
    EXPECT_EQ(fields(), (Fields{NTV2_FIELD0, NTV2_FIELD0}));

    NTV2FieldID field = NTV2_FIELD0;
    EXPECT_FALSE(bench.card.GetOutputFieldID(NTV2_CHANNEL_INVALID, field));
    EXPECT_EQ(bench.TakeMisuses(), 1U);
}

}  // namespace
}  // namespace ntv2sim::test
