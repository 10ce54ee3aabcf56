// A long loop at 59.94 frames a second, as fast as it goes, with captions, cues and many restarts. It takes minutes.
#include "com/windows.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>

#include "bench/loop/player.h"
#include "examples/loopback/programme.h"
#include "support/figure.h"
#include "support/sim_runtime.h"

namespace kx::bench {
namespace {

using namespace ntv2sim;

constexpr int kFrames = 500'000;
constexpr int kRestarts = 200;

constexpr auto kProgressPeriod = std::chrono::minutes(1);

constexpr int kCadenceFrames = 5;
constexpr int kCadenceSamples = 4004;
constexpr AudProps kAudio{.channels = 16, .sampleRate = 48000, .bitsPerSample = 32};
constexpr int kSampleStep = 256;  // the board carries the upper 24 bits

constexpr int FirstSampleOf(int _frame) {
    return _frame * kCadenceSamples / kCadenceFrames;
}

// Each sample says where in the cadence it stands, from 1; the timecode says the same of the picture.
std::vector<test::Frame> MakeCadence(const test::SimRuntime& _runtime, const VidProps& _format) {
    const Programme programme(_format);
    std::vector<test::Frame> frames;
    for (int number = 0; number < kCadenceFrames; ++number) {
        const test::Frame& frame = frames.emplace_back(programme.MakeFrame(*_runtime.Factory(), number).Get());
        std::vector<int32_t> samples;
        for (int sample = FirstSampleOf(number); sample < FirstSampleOf(number + 1); ++sample) {
            samples.insert(samples.end(), kAudio.channels, (sample + 1) * kSampleStep);
        }
        ThrowIfFailed(frame->AudioPut(nullptr, 0, nullptr));
        test::PutAudio(frame, kAudio, samples);
    }
    return frames;
}

// How many samples the sound is from where it was sent. Nothing for the silence of an output that starts.
std::optional<int> DriftOf(const test::Frame& _frame) {
    const MFrameInfo info = test::InfoOf(_frame);
    const int32_t first = info.audioBytes == 0 ? 0 : *reinterpret_cast<const int32_t*>(info.audioData);
    if (first == 0) return std::nullopt;
    const int apart = std::abs(first / kSampleStep - 1 - FirstSampleOf(info.time.timecode.frames));
    return std::min(apart, std::abs(kCadenceSamples - apart));
}

double PrivateKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) || counters.PagefileUsage == 0) {
        throw std::runtime_error("The system does not tell the memory in use");
    }
    return static_cast<double>(counters.PagefileUsage) / 1024;
}

// Wine's GetProcessHandleCount always answers 0, so every value that a handle can have is tried.
int OpenHandles() {
    constexpr LONG kHandleStep = 4;
    constexpr LONG kLastHandle = 0x10000;
    int count = 0;
    DWORD flags = 0;
    for (LONG value = kHandleStep; value <= kLastHandle; value += kHandleStep) {
        if (GetHandleInformation(LongToHandle(value), &flags)) ++count;
    }
    return count;
}

struct Soak {
    Soak() {
        const test::SimRuntime runtime;
        Rig rig(Clock::FreeRunning);
        test::AddOwnBoards(rig, DEVICE_ID_CORVID88);
        rig.Cable(Sdi(1), Sdi(2));
        rig.MovePictures(false);
        const test::Module module;
        const test::Playout playout(module, NTV2_CHANNEL1);
        test::Capture capture(module, NTV2_CHANNEL2);
        capture.Set(L"capture_cc", L"true");
        capture.Set(L"capture_vanc", L"true");
        const std::vector<test::Frame> frames = MakeCadence(runtime, capture.Format(eMVF_HD720_5994p));

        // The figures go to the standard output, and what keeps a reader waiting to the standard error.
        std::fprintf(stderr, "soak: %d frames in %d runs, which takes minutes\n", kFrames, kRestarts);
        auto lastWord = std::chrono::steady_clock::now();
        for (int run = 1; run <= kRestarts; ++run) {
            RunOnce(playout, capture, frames);
            if (std::chrono::steady_clock::now() - lastWord >= kProgressPeriod) {
                std::fprintf(stderr, "soak: %d of %d runs\n", run, kRestarts);
                lastWord = std::chrono::steady_clock::now();
            }
            if (run == kRestarts / 10) {
                kilobytes = -PrivateKilobytes();
                handles = -OpenHandles();
            }
        }
        kilobytes += PrivateKilobytes();
        handles += OpenHandles();
    }

    void RunOnce(const test::Playout& _playout, test::Capture& _capture, const std::vector<test::Frame>& _frames) {
        {
            const Player player(_playout, _frames);
            // The reader keeps what an earlier run left in its queue.
            ThrowIfFailed(_capture.As<IKXSource_I>()->Source_FlushAll());
            for (int counted = 0; counted < kFrames / kRestarts;) {
                const std::optional<int> apart = DriftOf(_capture.Next());
                if (!apart) continue;
                drift = std::max(drift, *apart);
                ++counted;
            }
            ThrowIfFailed(_capture.Close());
        }
        ThrowIfFailed(_playout.Close());
    }

    double kilobytes = 0;
    int handles = 0;
    int drift = 0;
};

const Soak& TheSoak() {
    static const Soak soak;
    return soak;
}

const Figure kMemory("soak.memory-growth", "KB", [] { return TheSoak().kilobytes; });
const Figure kHandles("soak.handle-growth", "handles", []() -> double { return TheSoak().handles; });
const Figure kDrift("soak.av-drift", "samples", []() -> double { return TheSoak().drift; });

}  // namespace
}  // namespace kx::bench
