// Loops through the DLL on a rig in real time, with the default settings.
#include <future>

#include "bench/loop/player.h"
#include "examples/loopback/programme.h"
#include "support/figure.h"
#include "support/sim_runtime.h"

namespace kx::bench {
namespace {

using namespace ntv2sim;

// More than are ever on their way, and whole rounds of the audio's cadence.
constexpr int kRoundFrames = 10;
constexpr int kSecondsToSettle = 2;
constexpr int kSecondsMeasured = 10;
constexpr int kLinks = 4;

// What one loop yields. The latencies are counted in frames of the format, not in seconds.
struct Measured {
    int dropped = 0;  // missing or repeated
    std::vector<double> latencies;
};

struct Station {
    Station(NTV2DeviceID _model, int _boards) { test::AddOwnBoards(rig, _model, _boards); }

    // Plays ten numbered frames round and round into `_out` and reads them back from `_in`. It is
    // const and keeps its state in locals, because several threads run it on one station at once.
    Measured RunLoop(ChannelId _out, ChannelId _in, eMVideoFormat _format) const {
        test::Capture capture(module, _in);
        const VidProps format = capture.Format(_format);
        const Programme programme(format);
        std::vector<test::Frame> frames(kRoundFrames);
        for (int number = 0; number < kRoundFrames; ++number) {
            frames[number] = programme.MakeFrame(*runtime.Factory(), number).Get();
        }
        capture.Ask(format);
        // Its thread starts to play here. Declared after the capture, the player is destroyed
        // first, so the thread has ended before the capture goes.
        const Player player({module, _out}, std::move(frames));

        const auto nextNumber = [&] { return Programme::NumberOf(*capture.Next()).value_or(0); };
        int last = 0;
        // Frames of the start are thrown away, but the last number is kept, as the first measured
        // frame is compared with it.
        for (int frame = 0; frame < kSecondsToSettle * programme.FramesPerSecond(); ++frame) last = nextNumber();

        Measured measured;
        for (int frame = 0; frame < kSecondsMeasured * programme.FramesPerSecond(); ++frame) {
            const int number = nextNumber();
            // `TakenAt` knows only the latest put of each number, so this holds while fewer than
            // `kRoundFrames` frames are on their way.
            const std::chrono::duration<double> onItsWay = std::chrono::steady_clock::now() - player.TakenAt(number);
            measured.latencies.push_back(onItsWay.count() * format.rate);
            // The step from the last number, less the one that is due. From 9 to 0 is (0 - 9 + 10)
            // % 10 - 1 = 0, a repeated 4 gives |0 - 1| = 1, and 4 to 6 gives 1. Adding the round
            // keeps the remainder from going negative.
            measured.dropped += std::abs((number - last + kRoundFrames) % kRoundFrames - 1);
            last = number;
        }
        return measured;
    }

    test::SimRuntime runtime;
    Rig rig{Clock::RealTime};
    test::Module module;
};

double DroppedInFourLoops() {
    constexpr int kLoops = 4;
    Station station(DEVICE_ID_CORVID88, 1);
    std::vector<std::future<Measured>> loops;
    // Outputs take the even channel indexes and inputs the odd ones, while connectors count from
    // 1: `out` = 2 plays on SDI 3 and is captured on SDI 4.
    for (int out = 0; out < 2 * kLoops; out += 2) {
        station.rig.Cable(Sdi(out + 1), Sdi(out + 2));
        // A future from `std::async` waits for its thread when destroyed. As `loops` is declared
        // after `station`, no loop outlives the station, even if `get` throws.
        loops.push_back(std::async(std::launch::async, &Station::RunLoop, &station, static_cast<NTV2Channel>(out),
                                   static_cast<NTV2Channel>(out + 1), eMVF_HD1080_60p));
    }
    int dropped = 0;
    for (std::future<Measured>& loop : loops) dropped += loop.get().dropped;
    return dropped;
}

Measured LoopBetweenTwoBoards(NTV2DeviceID _model, eMVideoFormat _format) {
    Station station(_model, 2);
    for (int link = 1; link <= kLinks; ++link) station.rig.Cable(Sdi(link, 0), Sdi(link, 1));
    return station.RunLoop({NTV2_CHANNEL1, 0}, {NTV2_CHANNEL1, 1}, _format);
}

const Figure kFourLoops("loop.dropped-4x1080p60", "frames", DroppedInFourLoops);
const Figure k4K("loop.dropped-2160p60", "frames",
                 []() -> double { return LoopBetweenTwoBoards(DEVICE_ID_CORVID88, eMVF_4K_UHD_60p).dropped; });
const Figure k8K("loop.dropped-4320p30", "frames",
                 []() -> double { return LoopBetweenTwoBoards(DEVICE_ID_KONA5_8KMK, eMVF_8K_UHD_30p).dropped; });
const Figure kLatency("loop.latency-1080p60", "frames",
                      [] { return Median(LoopBetweenTwoBoards(DEVICE_ID_CORVID88, eMVF_HD1080_60p).latencies); });

}  // namespace
}  // namespace kx::bench
