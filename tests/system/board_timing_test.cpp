// What a start does to the timing of a board's outputs: their reference and their offsets.
#include <string>
#include <utility>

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

// The reference of a running playout stays for the next start, which says which setting it goes on with.
TEST(BoardTiming, AStartBesideARunningPlayoutKeepsItsReferenceAndNamesIt) {
    const LogFiles log;
    Station station(Clock::Stepped, DEVICE_ID_CORVID88);
    const Playout first(station.module, NTV2_CHANNEL1);
    first.Set(L"ref-in", L"sdi3");
    ASSERT_EQ(first.Put(station.runtime.MakeFrame(eMVF_PAL).Get()), S_OK);
    const Playout second(station.module, NTV2_CHANNEL2);
    second.Set(L"ref-in", L"external");
    ASSERT_EQ(second.Put(station.runtime.MakeFrame(eMVF_PAL).Get()), S_OK);
    EXPECT_EQ(station.rig.State().reference, NTV2_REFERENCE_INPUT3);
    EXPECT_TRUE(log.WaitFor("the reference of the board stays " + std::to_string(NTV2_REFERENCE_INPUT3) +
                            " for a channel that runs, not " + std::to_string(NTV2_REFERENCE_EXTERNAL)))
        << log.Text();
    EXPECT_EQ(second.Close(), S_OK);
    EXPECT_EQ(first.Close(), S_OK);
}

// Without multi-format mode a board has one timing for all its outputs, which a format or an offset written moves on
// every output. A start beside a running playout leaves it, whatever offsets it asks for, and says so.
TEST(BoardTiming, AStartWithoutMultiFormatModeKeepsTheTimingOfARunningOutput) {
    for (const NTV2DeviceID model : {DEVICE_ID_CORVID88, DEVICE_ID_KONA5_8KMK}) {
        SCOPED_TRACE(NTV2DeviceIDToString(model));
        const LogFiles log;
        Station station(Clock::Stepped, model);
        const Playout first(station.module, NTV2_CHANNEL1);
        first.Set(L"multiformat", L"false");
        first.Set(L"timing.horiz", L"5");
        first.Set(L"timing.vert", L"-1");
        ASSERT_EQ(first.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
        const SdiState playing = station.rig.State().sdi[0];
        EXPECT_EQ(std::pair(playing.horizontalOffset, playing.verticalOffset), std::pair(5, -1));

        const Playout second(station.module, NTV2_CHANNEL2);
        second.Set(L"multiformat", L"false");
        second.Set(L"timing.horiz", L"7");
        ASSERT_EQ(second.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
        for (const SdiState& output : {station.rig.State().sdi[0], station.rig.State().sdi[1]}) {
            EXPECT_EQ(std::pair(output.horizontalOffset, output.verticalOffset), std::pair(5, -1));
        }
        EXPECT_TRUE(log.WaitFor("keeps the timing of the channels that run"));

        // Nor does a capture's.
        station.rig.Generate(Sdi(3), {.format = NTV2_FORMAT_1080i_5000});
        Capture capture(station.module, NTV2_CHANNEL3);
        capture.Set(L"multiformat", L"false");
        ASSERT_EQ(capture.Start(), S_OK);
        StepToAFrame(station.rig, NTV2_CHANNEL3, capture);
        const SdiState beside = station.rig.State().sdi[0];
        EXPECT_EQ(std::pair(beside.horizontalOffset, beside.verticalOffset), std::pair(5, -1));
        EXPECT_EQ(capture.Close(), S_OK);
        EXPECT_EQ(second.Close(), S_OK);
        EXPECT_EQ(first.Close(), S_OK);
    }
}

// In multi-format mode a board runs side by side the formats whose rates are of one family, and no others.
TEST(BoardTiming, MultiFormatStartsRunRatesOfOneFamilyAndNoOthers) {
    const struct {
        eMVideoFormat first;
        bool stopFirst;  // its ring is left running, with the last picture
        eMVideoFormat second;
        HRESULT started;
    } cases[] = {
        {eMVF_HD1080_2398p, false, eMVF_2K_DCI_4795p, S_OK},
        {eMVF_HD1080_24p, false, eMVF_2K_DCI_48p, S_OK},
        {eMVF_HD1080_50i, false, eMVF_HD720_5994p, kFormatNotUsable},
        {eMVF_NTSC, true, eMVF_PAL, S_OK},
        {eMVF_PAL, true, eMVF_HD1080_2398p, S_OK},
    };
    for (const auto& [firstFormat, stopFirst, secondFormat, started] : cases) {
        SCOPED_TRACE(testing::Message() << firstFormat << " then " << secondFormat);
        Station station;
        const Playout first(station.module, NTV2_CHANNEL1);
        ASSERT_EQ(first.Put(station.runtime.MakeFrame(firstFormat).Get()), S_OK);
        if (stopFirst) {
            EXPECT_EQ(first.Close(), S_OK);
        }
        const Playout second(station.module, NTV2_CHANNEL2);
        EXPECT_EQ(second.Put(station.runtime.MakeFrame(secondFormat).Get()), started);
        EXPECT_EQ(second.Close(), S_OK);
        EXPECT_EQ(first.Close(), S_OK);
    }
}

}  // namespace
}  // namespace kx::test
