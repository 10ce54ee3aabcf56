/*
 * Feeds generated two-channel tones to the detector and checks the magnitudes it adds to a
 * statistic. The detector keeps samples between calls, so a test's results depend on the frames
 * already accepted, and each case starts with a new one.
 */
#include "stats/tone_detector.h"

#include "support/sim_runtime.h"
#include "support/tones.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class ToneDetector : public testing::Test {
protected:
    // Half-scale 1 kHz on the first channel and 3 kHz on the second. Frames of 40 ms join without a click.
    test::Frame ToneFrame(int _rate) const {
        // 40 ms hold 40 whole cycles of 1 kHz and 120 of 3 kHz, so the same frame can be put twice
        // and the phase runs on.
        const std::vector<float> first = test::Sine(1000, _rate, _rate / 25);
        const std::vector<float> second = test::Sine(3000, _rate, _rate / 25);
        std::vector<float> interleaved;
        for (size_t i = 0; i < first.size(); ++i) interleaved.insert(interleaved.end(), {first[i], second[i]});
        test::Frame frame = m_runtime.MakeFrame();
        test::PutAudio(frame, {2, _rate, kFloatSamples}, interleaved);
        return frame;
    }

    test::SimRuntime m_runtime;
};

// A tone of amplitude A gives A * N / 2 over the N samples of 50 ms.
TEST_F(ToneDetector, MeasuresOneFrequencyOfTheFirstChannel) {
    // At 48000 the window has 2400 samples, which gives 0.5 * 2400 / 2 = 600. The 3 kHz row must
    // give 0 because that tone is on the second channel only.
    const struct {
        int rate, hertz;
        double magnitude, tolerance;
    } cases[] = {
        {48000, 1000, 0.5 * 2400 / 2, 1}, {48000, 3000, 0, 0}, {48000, 48000, 0, 0}, {44100, 1000, 0.5 * 2205 / 2, 1},
        {96000, 1000, 0.5 * 4800 / 2, 1},
    };
    for (const auto& [rate, hertz, magnitude, tolerance] : cases) {
        SCOPED_TRACE(testing::Message() << hertz << " Hz at " << rate);
        const test::Frame frame = ToneFrame(rate);
        MToneDetector detector;
        MAverageCalc magnitudes;

        // The first 40 ms do not fill a window of 50 ms, hence S_FALSE; the second frame brings
        // the total to 80 ms.
        EXPECT_EQ(detector.PutFrame(frame.Get(), hertz, magnitudes), S_FALSE);
        EXPECT_EQ(detector.PutFrame(frame.Get(), hertz, magnitudes), S_OK);

        const MAverageStat stat = magnitudes.GetStat();
        EXPECT_EQ(stat.count, 2);
        EXPECT_NEAR(stat.min, magnitude, tolerance);
        EXPECT_NEAR(stat.max, magnitude, tolerance);
    }
}

TEST_F(ToneDetector, RefusedCallsQueueNothing) {
    const test::Frame frame = ToneFrame(48000);
    MToneDetector detector;
    MAverageCalc magnitudes;

    EXPECT_EQ(detector.PutFrame(nullptr, 1000, magnitudes), E_NOINTERFACE);
    EXPECT_EQ(detector.PutFrame(m_runtime.Factory(), 1000, magnitudes), E_NOINTERFACE);
    EXPECT_EQ(detector.PutFrame(frame.Get(), 0, magnitudes), E_INVALIDARG);
    // The limit is the sample rate itself: 48000 is accepted in the test above, one more is
    // refused.
    EXPECT_EQ(detector.PutFrame(frame.Get(), 48001, magnitudes), E_INVALIDARG);
    EXPECT_EQ(detector.PutFrame(m_runtime.MakeFrame().Get(), 1000, magnitudes), E_INVALIDARG);
    // S_FALSE proves the point: had a refused call queued this frame's 40 ms, this one would
    // complete a window and return S_OK.
    EXPECT_EQ(detector.PutFrame(frame.Get(), 1000, magnitudes), S_FALSE);

    // Samples without a format would make a window of no length, which never ends.
    m_runtime.FailOnce(test::RuntimeCall::AVPropsGet);
    EXPECT_EQ(detector.PutFrame(frame.Get(), 1000, magnitudes), E_INVALIDARG);
    // The refused frame would have completed the window, so a count of -1 shows that nothing was
    // measured.
    EXPECT_EQ(magnitudes.GetStat().count, -1);
}

}  // namespace
}  // namespace kx
