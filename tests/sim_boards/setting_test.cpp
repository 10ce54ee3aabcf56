#include <cstdlib>

#include <gtest/gtest.h>
#include "ntv2card.h"
#include "ntv2devicescanner.h"

namespace ntv2sim::test {
namespace {

std::vector<NTV2DeviceID> ModelsFound() {
    std::vector<NTV2DeviceID> models;
    NTV2DeviceInfo info;
    for (ULWord index = 0; CNTV2DeviceScanner::GetDeviceInfo(index, info); ++index) models.push_back(info.deviceID);
    return models;
}

// Each test runs in a process of its own, so the settings are read here for the first time.
TEST(DefaultStudio, WithoutSettingsIsOneCorvid88) {
    ASSERT_EQ(_putenv("NTV2SIM_BOARDS="), 0);
    EXPECT_EQ(ModelsFound(), std::vector{DEVICE_ID_CORVID88});
}

TEST(DefaultStudio, SettingNamesItsBoardsInOrderAndSkipsWhatIsNoModel) {
    ASSERT_EQ(_putenv("NTV2SIM_BOARDS=kona5-8kmk, bogus,,KonaIP s2110 ,Corvid88"), 0);
    EXPECT_EQ(ModelsFound(), (std::vector{DEVICE_ID_KONA5_8KMK, DEVICE_ID_KONAIP_2110, DEVICE_ID_CORVID88}));
}

// A generator takes the place of the default cable into SDI 2; what it cannot read is left out.
TEST(DefaultStudio, SignalsSettingFeedsItsInputsAndSkipsWhatIsNoInput) {
    ASSERT_EQ(_putenv("NTV2SIM_SIGNALS=2, 9,bogus 1:1 ,3"), 0);
    CNTV2Card card(0);
    ASSERT_TRUE(card.IsOpen());
    EXPECT_EQ(card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), NTV2_FORMAT_1080i_5994);
    EXPECT_EQ(card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI3), NTV2_FORMAT_1080i_5994);
    EXPECT_EQ(card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI4), NTV2_FORMAT_UNKNOWN);
}

}  // namespace
}  // namespace ntv2sim::test
