// What a start does to the timing of a board's outputs: their reference and their offsets.
#include <string>

#include "support/log_files.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

// A board of four channels or fewer has no SDI 5 to 8 to lock to, and its SDK would lock it to another source: such a
// start runs free, with the warning of a refused reference.
TEST(BoardTiming, AReferenceThatTheBoardCannotSelectRunsFreeWithAWarning) {
    const struct {
        NTV2DeviceID model;
        const wchar_t* name;
        NTV2ReferenceSource taken;
    } cases[] = {
        {DEVICE_ID_IO4KPLUS, L"sdi5", NTV2_REFERENCE_FREERUN},   {DEVICE_ID_IO4KPLUS, L"sdi6", NTV2_REFERENCE_FREERUN},
        {DEVICE_ID_KONA5_8KMK, L"sdi8", NTV2_REFERENCE_FREERUN}, {DEVICE_ID_CORVID1, L"sdi2", NTV2_REFERENCE_FREERUN},
        {DEVICE_ID_IO4KPLUS, L"sdi4", NTV2_REFERENCE_INPUT4},    {DEVICE_ID_CORVID88, L"sdi7", NTV2_REFERENCE_INPUT7},
    };
    for (const auto& [model, name, taken] : cases) {
        SCOPED_TRACE(testing::Message() << NTV2DeviceIDToString(model) << " " << testing::PrintToString(name));
        const LogFiles log;
        Station station(Clock::Stepped, model);
        station.rig.Change([](BoardState& _state) { _state.reference = NTV2_REFERENCE_EXTERNAL; });
        const Playout playout(station.module, NTV2_CHANNEL1);
        playout.Set(L"ref-in", name);
        ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_PAL).Get()), S_OK);
        EXPECT_EQ(station.rig.State().reference, taken);
        if (taken == NTV2_REFERENCE_FREERUN) {
            EXPECT_TRUE(log.WaitFor("FAILED. Set NTV2_REFERENCE_FREERUN"));
        } else {
            EXPECT_EQ(playout.Close(), S_OK);
            EXPECT_FALSE(log.Contains("FAILED. Set NTV2_REFERENCE_FREERUN"));
        }
        EXPECT_EQ(playout.Close(), S_OK);
    }
}

}  // namespace
}  // namespace kx::test
