// What a board locks its outputs to, and where their timing lies.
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

}  // namespace
}  // namespace ntv2sim::test
