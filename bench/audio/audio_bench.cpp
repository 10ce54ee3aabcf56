/*
 * Times the splitting, joining and resampling of 16-channel audio, and measures how much of a
 * tone's level is error after resampling. The split and join share a buffer pair that is made
 * before the clock starts, so only the conversion is timed. The `Figure` constants register the
 * functions, and `main` runs them later by name.
 */
#include "audio/audio_buffer.h"
#include "support/figure.h"
#include "support/tones.h"

namespace kx::bench {
namespace {

constexpr AudProps kBoardAudio{16, 48000, 32, 0};
constexpr size_t kFrameSamples = 1602;

// One frame of the board's audio in both layouts.
struct Frame {
    Frame() { planar.Alloc(kFrameSamples * sizeof(float), kBoardAudio.channels, true); }

    std::vector<int32_t> interleaved = std::vector<int32_t>(kFrameSamples * kBoardAudio.channels, 0x12345600);
    MChannelsBuffer planar;
};

double Split() {
    Frame frame;
    return MedianMicroseconds([&] {
        Audio_SplitChannels(kBoardAudio, frame.interleaved.data(), kFrameSamples, frame.planar.GetChannelsPtrs());
    });
}

double Join() {
    Frame frame;
    return MedianMicroseconds([&] {
        Audio_JoinChannels(kBoardAudio, frame.planar.GetChannelsPtrs(), kFrameSamples, frame.interleaved.data());
    });
}

double Resample() {
    // 1470 samples at 44100 Hz hold exactly 30 cycles of 900 Hz, so the tone goes on without a
    // jump when the same resampler is fed it again and again.
    const std::vector<float> tone = test::Sine(900, 44100, 1470);
    MChannelsBuffer in;
    in.Alloc(tone.size() * sizeof(float), kBoardAudio.channels, false);
    for (int channel = 0; channel < kBoardAudio.channels; ++channel)
        std::ranges::copy(tone, reinterpret_cast<float*>(in.GetChannelPtr(channel)));
    MChannelsBuffer out;
    MResamplerSet resampler;
    return MedianMicroseconds([&] {
        out.Reset();
        resampler.Resample(SampleKind::Float, 44100, in, 48000, out);
    });
}

double ResampleDistortion() {
    const std::vector<float> in = test::Sine(1000, 44100, 2 * 44100, 1.0);
    MAudioBuffer2 queue;
    queue.Init({1, 48000, kFloatSamples, 0});
    queue.PutAudio({1, 44100, kFloatSamples, 0}, in.data(), in.size() * sizeof(float), false);
    // Two seconds went in. Skipping 4800 samples and reading 48000 leaves out both ends, where the
    // resampler has no neighbours to work from.
    queue.RemoveAudio(4800);
    std::vector<float> out(48000);
    queue.GetAudioTo(out.data(), static_cast<int>(out.size()));
    return test::FitTone(out, 1000, 48000).residualDb;
}

const Figure kSplit("audio.split-16ch", "us", Split);
const Figure kJoin("audio.join-16ch", "us", Join);
const Figure kResample("audio.resample-16ch", "us", Resample);
const Figure kDistortion("audio.resample-thdn", "dB", ResampleDistortion);

}  // namespace
}  // namespace kx::bench
