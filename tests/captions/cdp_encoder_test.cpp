#include "captions/cdp_encoder.h"

#include <gtest/gtest.h>

#include "packets.h"

namespace kx::test {
namespace {

using Words = std::vector<uint16_t>;

TEST(CdpEncoder, APacketHasTheParityBitsAndChecksumOfSt291) {
    const Bytes cdp = {0x96, 0x69, 0x0B, 0x4F, 0x01, 0x00, 0x03, 0x74, 0x00, 0x03, 0x2C};
    // The low nine bits from DID on add up to 0x96D.
    const Words expected = {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x10B, 0x296, 0x269, 0x10B,
                            0x14F, 0x101, 0x200, 0x203, 0x274, 0x200, 0x203, 0x12C, 0x16D};
    EXPECT_EQ(CdpEncoder::Wrap(cdp + Bytes{0xEE}), expected);
    EXPECT_EQ(CdpEncoder::Wrap(std::span(cdp).first(10)), Words());
}

TEST(CdpEncoder, EachEncoderNumbersItsOwnPacketsWithoutAGap) {
    CdpEncoder encoder;
    const Bytes null1 = {0xFC, 0x80, 0x80};
    const Bytes null2 = {0xFD, 0x80, 0x80};
    EXPECT_EQ(encoder.Encode(kPairs, 29.97), CdpEncoder::Wrap(Cdp(0x4F, 0, Section(20, kField1 + kField2))));
    EXPECT_EQ(encoder.Encode(kPairs, 48), Words());
    EXPECT_EQ(encoder.Encode(kPairs, 50), CdpEncoder::Wrap(Cdp(0x6F, 1, Section(12, kField1))));
    EXPECT_EQ(encoder.Encode(kPairs & 0xFFFF, 25), CdpEncoder::Wrap(Cdp(0x3F, 2, Section(24, kField1 + null2))));
    EXPECT_EQ(CdpEncoder().Encode(0, 30), CdpEncoder::Wrap(Cdp(0x5F, 0, Section(20, null1 + null2))));
}

}  // namespace
}  // namespace kx::test
