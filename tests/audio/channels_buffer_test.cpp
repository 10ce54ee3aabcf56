/*
 * Checks the per-channel storage against a plain model, at its limits, and when channels are
 * folded together. The model is a vector of planes that undergoes the same steps as the buffer,
 * and the two are compared after each step. The random generator has a fixed seed, so a failing
 * step number can be reproduced.
 */
#include "audio/channels_buffer.h"

#include "planes.h"

#include <gtest/gtest.h>

#include <random>

namespace kx {
namespace {

using namespace test;

TEST(ChannelsBuffer, KeepsItsSamplesThroughAnyOrderOfGrowingAndConsuming) {
    std::mt19937 random(1);
    MChannelsBuffer buffer;
    Planes<uint8_t> model;
    size_t size = 0;
    // Growth is at most 19,999 bytes a step, so 400 steps stay below 8,000,000 bytes and never
    // meet the 10 MiB limit.
    for (int step = 0; step < 400; ++step) {
        const size_t bytes = random() % 20000;
        const size_t channels = step == 0 || random() % 4 == 0 ? 1 + random() % 6 : model.size();
        if (step > 0 && random() % 2 == 0) {
            // Removing more than is held still returns the requested count and empties the buffer;
            // an empty buffer returns 0.
            EXPECT_EQ(buffer.RemoveBytes(bytes), size > 0 ? bytes : 0);
            const size_t removed = std::min(bytes, size);
            for (auto& plane : model) plane.erase(plane.begin(), plane.begin() + static_cast<ptrdiff_t>(removed));
            size -= removed;
        } else {
            size = random() % 8 == 0 ? size / 2 : size + bytes;
            // Keeping the contents also means that added bytes and added channels read as zero, as
            // the model's resize makes them.
            ASSERT_EQ(buffer.Realloc(size, static_cast<int>(channels), true), S_OK);
            model.resize(channels);
            for (auto& plane : model) plane.resize(size);
        }
        ASSERT_TRUE(PlanesOf<uint8_t>(buffer) == model) << "step " << step;

        for (size_t channel = 0; channel < model.size(); ++channel) {
            // Fresh noise marks every byte, so stale or misplaced data shows up in the next step.
            std::ranges::generate(model[channel], [&] { return static_cast<uint8_t>(random()); });
            std::ranges::copy(model[channel], buffer.GetChannelPtr(static_cast<int>(channel)));
        }
    }
}

TEST(ChannelsBuffer, RefusesTenMebibytesAndMoreThan128Channels) {
    for (const auto resize : {&MChannelsBuffer::Alloc, &MChannelsBuffer::Realloc}) {
        MChannelsBuffer buffer;
        EXPECT_EQ((buffer.*resize)(10'485'759, 1, false), S_OK);
        EXPECT_EQ(buffer.ChannelBytes(), 10'485'759U);
        // A refused size also gives up the old contents, and the buffer stays usable afterwards.
        EXPECT_EQ((buffer.*resize)(10'485'760, 1, false), E_OUTOFMEMORY);
        EXPECT_EQ(buffer.ChannelsCount(), 0);
        EXPECT_EQ(buffer.ChannelBytes(), 0U);

        // Too many channels are not an error: 130 is cut to 128 and the call succeeds.
        EXPECT_EQ((buffer.*resize)(16, 130, true), S_OK);
        EXPECT_EQ(buffer.ChannelsCount(), 128);
    }
}

TEST(ChannelsBuffer, FoldMixesEachChannelIntoItsPlace) {
    // Channel n holds 10^n, so the digits of a sum name its sources.
    const struct {
        size_t held;
        std::vector<float> kept;
    } cases[] = {
        {3, {111}},
        {6, {111111}},
        {3, {101, 110}},
        {6, {11101, 101110}},
        {6, {1, 10, 1100}},
        {6, {11101, 101110, 100, 1000}},
        {6, {1101, 101110, 100, 1000, 10000}},
        {4, {101, 1010}},
        {7, {1010001, 101010, 100}},
        {2, {1, 10, 0}},
    };
    for (const auto& [held, kept] : cases) {
        Planes<float> planes{{1}};
        while (planes.size() < held) planes.push_back({planes.back()[0] * 10});
        MChannelsBuffer buffer = BufferOf(planes);

        // The result tells whether channels were taken away. Going from 2 to 3 returns false and
        // adds a silent one.
        EXPECT_EQ(buffer.SetChannels(static_cast<int>(kept.size()), SampleKind::Float), kept.size() < held);

        std::vector<float> sums;
        for (const auto& plane : PlanesOf<float>(buffer)) sums.push_back(plane.at(0));
        EXPECT_EQ(sums, kept) << held << " channels";
    }
}

}  // namespace
}  // namespace kx
