#include "captions/cdp.h"

#include <gtest/gtest.h>
#include <kestrix/media.h>

#include <random>

#include "packets.h"
#include "support/guarded_buffer.h"

namespace kx::test {
namespace {

const Bytes kTimeCode = {0x71, 0xC1, 0x82, 0x03, 0x04};

TEST(Cdp, EveryFormatGetsTheCodeAndCountOfItsFrameRate) {
    struct Row {
        std::vector<uint32_t> formats;
        uint8_t rateByte;
        uint8_t count;
        bool hasField2;
    };
    const Row rows[] = {
        {{eMVF_NTSC_2398p, eMVF_HD1080_2398p, eMVF_2K_2398p, eMVF_8K_UHD_2398p}, 0x1F, 25, true},
        {{eMVF_HD1080_24p, eMVF_2K_24p, eMVF_2K_DCI_24p}, 0x2F, 25, true},
        {{eMVF_PAL, eMVF_HD1080_25p, eMVF_HD1080_50i, eMVF_4K_UHD_50i}, 0x3F, 24, true},
        {{eMVF_NTSC_16x9, eMVF_HD1080_2997p, eMVF_HD1080_5994i, eMVF_4K_DCI_2997p}, 0x4F, 20, true},
        {{eMVF_HD1080_30p, eMVF_HD1080_60i, eMVF_4K_UHD_30p}, 0x5F, 20, true},
        {{eMVF_HD720_50p, eMVF_HD1080_50p, eMVF_4K_UHD_50p}, 0x6F, 12, false},
        {{eMVF_HD720_5994p, eMVF_HD1080_5994p, eMVF_4K_UHD_5994p}, 0x7F, 10, false},
        {{eMVF_HD720_60p, eMVF_HD1080_60p, eMVF_2K_DCI_60p}, 0x8F, 10, false},
        {{eMVF_Custom, eMVF_2K_DCI_48p, eMVF_HD1080_120p, 200}, 0xFF, 2, false},
    };
    for (const Row& row : rows) {
        const Bytes expected =
            Cdp(row.rateByte, 0x1234, Section(row.count, row.hasField2 ? kField1 + kField2 : kField1));
        for (const uint32_t format : row.formats) {
            EXPECT_EQ(MCC::CreateCDPFromC608(kPairs, 0x1234, format), expected) << format;
        }
    }
}

TEST(Cdp, UserDataGivesItsValidTripletsAsFarAsTheyAreCountedHeldAndFit) {
    const Bytes dtvcc = {0xFF, 0x01, 0x02};
    const Bytes invalid = {0xF9, 0x11, 0x11};
    const Bytes unmarked = {0x7C, 0x22, 0x22};
    Bytes ten;
    while (ten.size() < 30) ten = ten + dtvcc;

    const std::pair<Bytes, Bytes> cases[] = {
        {Bytes{0x44, 0xFF} + invalid + kField2 + unmarked + dtvcc + kField1, kField2 + dtvcc},
        {Bytes{0x5F, 0xFF} + kField1 + Bytes{0xFD, 0x15}, kField1},
        {Bytes{0x4C, 0xFF} + invalid + ten + kField1, ten},
        {Bytes{0x5F}, {}},
    };
    for (const auto& [userData, triplets] : cases) {
        EXPECT_EQ(MCC::CreateCDPFromGA94(userData, 7, eMVF_HD720_5994p), Cdp(0x7F, 7, Section(10, triplets)));
    }
    EXPECT_EQ(MCC::CreateCDPFromGA94({}, 7, eMVF_HD720_5994p), Bytes());
}

TEST(Cdp, TheCaptionSectionIsFoundOnlyWhenAnnouncedAndWhole) {
    const Bytes section = Section(20, kField1);
    Bytes shortened = Cdp(0x4F, 0, section);
    shortened[2] = 7 + 61;
    const std::pair<Bytes, Bytes> cases[] = {
        {Cdp(0x4F, 0, section), section},       {Cdp(0x4F, 0, kTimeCode + section, 0xC1), section},
        {Cdp(0x4F, 0, section, 0xC1), section}, {Cdp(0x4F, 0, kTimeCode + section, 0x41), {}},
        {Cdp(0x4F, 0, section, 0x01), {}},      {shortened, {}},
    };
    for (const auto& [cdp, expected] : cases) EXPECT_EQ(Copy(MCC::GetCDPCCData(cdp)), expected);
}

TEST(Cdp, TheFirstValidPairOfEachFieldIsTaken) {
    const Bytes others = {0xFF, 0x01, 0x02, 0xFE, 0x03, 0x04, 0xF9, 0x05, 0x06};
    EXPECT_EQ(MCC::GetC608FromCCData(Section(6, others + kField2 + kField1 + Bytes{0xFC, 1, 1})), kPairs);
    EXPECT_EQ(MCC::GetC608FromCCData(Section(4, others + kField1 + kField2)), 0x00002C94U);
    EXPECT_EQ(MCC::GetC608FromGA94(Bytes{0x44, 0xFF} + others + kField2), 0x2F158080U);
}

TEST(Cdp, TheChecksumIsCorrectedAtTheEndThatTheLengthNames) {
    const Bytes good = Cdp(0x4F, 9, Section(20, kField1)) + Bytes{0xEE};
    Bytes cdp = good;
    cdp[72] ^= 0x55;
    MCC::CalculateCDPChecksumm(cdp);
    EXPECT_EQ(cdp, good);
}

TEST(Cdp, NoLengthOrCountLeadsOutsideTheData) {
    std::mt19937 random(708);
    const Bytes whole = Cdp(0x4F, 0, kTimeCode + Section(4, kField1 + kField2), 0xC1);
    for (size_t size = 0; size <= whole.size(); ++size) {
        const GuardedBuffer<uint8_t> buffer({whole.data(), size});
        const std::span<uint8_t> data = buffer.Span();
        for (int length = 0; length < 256; ++length) {
            std::copy_n(whole.begin(), size, data.begin());
            if (size > 2) data[2] = static_cast<uint8_t>(length);
            if (size > 0) data[random() % size] = static_cast<uint8_t>(random());

            const std::span<const uint8_t> section = MCC::GetCDPCCData(data);
            EXPECT_TRUE(section.empty() || section.data() + section.size() <= data.data() + size);
            MCC::GetC608FromCCData(data);
            MCC::GetC608FromGA94(data);
            EXPECT_EQ(MCC::CreateCDPFromGA94(data, 0, eMVF_PAL).size(), size > 0 ? 85U : 0U);

            const Bytes before = Copy(data);
            MCC::CalculateCDPChecksumm(data);
            if (size > 2 && data[2] >= 11 && data[2] <= size) {
                EXPECT_EQ(std::accumulate(data.begin(), data.begin() + data[2], 0) % 256, 0);
            } else {
                EXPECT_EQ(Copy(data), before);
            }
        }
    }
}

}  // namespace
}  // namespace kx::test
