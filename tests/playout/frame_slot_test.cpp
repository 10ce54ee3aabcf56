#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "playout/frame_slot.h"
#include "props/node.h"
#include "support/wait.h"

namespace kx {
namespace {

// A host that keeps ahead of the board waits in its put for the place, and the output thread, which takes a frame
// without waiting once it follows the interrupts, waits for such a put to store its frame, so that the ring fills.
TEST(FrameSlot, ATakeWithoutWaitingWaitsForEachPutThatWaitsForThePlace) {
    constexpr unsigned long kPuts = 4;
    FrameSlot slot(AudProps{.channels = 16, .sampleRate = 48000, .bitsPerSample = 32}, NTV2_FRAMERATE_2500,
                   XMLParse::CreateNode(L"props"));
    ASSERT_EQ(slot.Put({}), S_OK);
    std::vector<std::thread> hosts;
    for (unsigned long put = 1; put <= kPuts; ++put) {
        hosts.emplace_back([&slot, put] { EXPECT_EQ(slot.Put({.pictureBytes = put}), S_OK); });
        ASSERT_TRUE(test::Eventually([&] { return slot.WaitingPuts() == static_cast<int>(put); }));
    }
    std::vector<unsigned long> taken;
    for (unsigned long take = 0; take <= kPuts; ++take) {
        const std::optional<PlayableFrame> frame = slot.TryTake();
        if (!frame) break;
        taken.push_back(frame->pictureBytes);
    }
    for (std::thread& host : hosts) host.join();
    EXPECT_EQ(taken.size(), kPuts + 1);
    EXPECT_FALSE(slot.TryTake().has_value());
}

}  // namespace
}  // namespace kx
