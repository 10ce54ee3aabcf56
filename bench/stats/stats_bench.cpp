/*
 * Times the statistics of one frame. A single frame and a single `MStat` serve all calls, and
 * before each call the frame gets the next time and timecode, so the statistics see an unbroken
 * stream. Setting the time is part of the figure.
 */
#include "stats/stat.h"
#include "support/figure.h"
#include "support/sim_runtime.h"

namespace kx::bench {
namespace {

// An HD frame as it goes on air: 16 channels with measured levels, a timecode and captions.
double OnFrame() {
    constexpr int64_t kDuration = 400'000;
    const test::SimRuntime runtime;
    const test::Frame frame = runtime.MakeFrame(eMVF_HD1080_50i, kFourCC_HDYC);
    test::PutAudio(frame, {16, 48000, 32}, std::vector<int32_t>(16 * 1920, 1));
    AVProps props = test::InfoOf(frame).props;
    props.inputLevels.loudnessIntegrated = -23;
    test::SetProps(frame, props);
    test::SetNumber(frame, L"C708", 1);

    const XMLParse::XMLNodePtr root = XMLParse::CreateNode(L"m-props");
    const XMLParse::XMLNodePtr node = root->AddNode(L"stat");
    MStat stat;
    int count = 0;
    return MedianMicroseconds([&] {
        // Frame 60 becomes 2 seconds and 10 frames. The seconds do not carry into minutes, which
        // the default 301 calls never need.
        const MTimecode timecode{0, 0, count / 25, count % 25, kTimecodeBase25, count};
        test::SetTime(frame, {count * kDuration, (count + 1) * kDuration, timecode});
        ++count;
        stat.Stat_OnFrame(frame.Get(), node);
    });
}

const Figure kOnFrame("stats.on-frame", "us", OnFrame);

}  // namespace
}  // namespace kx::bench
