#include "scte104/bitstream.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Bitstream, ReadsAcrossBytesAndGivesWhatIsLeftAtTheEnd) {
    KXBitstream stream(Bytes{0xA5, 0x0F});
    EXPECT_EQ(stream.GetBits(4), 0xAU);
    EXPECT_EQ(stream.GetBits(8, false), 0x50U);
    EXPECT_EQ(stream.GetBits(8), 0x50U);
    EXPECT_EQ(stream.GetBits(16), 0xFU);
    EXPECT_EQ(stream.GetBits(8), 0U);
    EXPECT_EQ(stream.Position(), 16U);
}

TEST(Bitstream, WritesLowBitsAndKeepsTheHighOnesOfAFieldThatIsCut) {
    KXBitstream stream(size_t{3});
    EXPECT_EQ(stream.PutBits(0xF5, 4), 4U);
    EXPECT_EQ(stream.PutBits(0xABC, 12), 12U);
    EXPECT_EQ(stream.PutBits(0x1234, 16), 8U);
    EXPECT_EQ(stream.PutBits(0xFF, 8), 0U);

    Bytes bytes(3);
    stream.Seek(0);
    EXPECT_EQ(stream.GetBytes(bytes, 20), 20U);
    EXPECT_EQ(bytes, (Bytes{0x5A, 0xBC, 0x01}));
    EXPECT_EQ(stream.GetBits(4), 0x2U);
}

}  // namespace
}  // namespace kx
