/*
 * Measures the processor time a playout takes per frame and while idle, and the time to
 * unpremultiply a picture. `Output` sets up a simulated board and a renderer and puts a first
 * frame, so the measuring functions take their baseline from an output that is already fed. They
 * then put the same frame again or sleep, and turn the difference in processor time into
 * microseconds or a percentage.
 */
#include <algorithm>
#include <random>

#include "base/clock.h"
#include "playout/renderer_object.h"
#include "playout/unpremultiply.h"
#include "support/figure.h"
#include "support/sim_runtime.h"

#include <ntv2sim/rig.h>

namespace kx::bench {
namespace {

// Of all threads, in 100 ns.
double ProcessorTime() {
    FILETIME unused{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(GetCurrentProcess(), &unused, &unused, &kernel, &user);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const auto count = [](FILETIME _time) { return uint64_t{_time.dwHighDateTime} << 32 | _time.dwLowDateTime; };
    return static_cast<double>(count(kernel) + count(user));
}

// A started output and a frame for it, with 16 audio channels and captions.
class Output {
public:
    Output(ntv2sim::Clock _clock, eMVideoFormat _format) : m_rig(_clock), m_frame(m_runtime.MakeFrame(_format)) {
        m_rig.AddBoard(DEVICE_ID_CORVID88, "bench " + std::to_string(GetCurrentProcessId()));
        m_rig.MovePictures(false);
        // 1920 samples are one frame of 48 kHz audio at 25 frames a second, the rate of both
        // formats measured here. The samples are not zero, so the sound is not silence.
        test::PutAudio(m_frame, {16, 48000, 32}, std::vector<int32_t>(size_t{16} * 1920, 1 << 20));
        test::SetBlob(m_frame, L"C608", {0xC1, 0xC2, 0x80, 0x80});
        m_object = MakeObject<CCoKXRendererAJA2>();
        Put();
    }

    void Put() const { ThrowIfFailed(m_object->ReceiverFramePut(m_frame.Get(), 0, nullptr)); }

private:
    // The order matters: the frame is made from the runtime, and the renderer, declared last, is
    // released before the frame, the rig and the runtime.
    test::SimRuntime m_runtime;
    ntv2sim::Rig m_rig;
    test::Frame m_frame;
    CComPtr<CComObject<CCoKXRendererAJA2>> m_object;
};

template <size_t kWidth, size_t kHeight>
double Unpremultiply() {
    constexpr size_t kPixels = kWidth * kHeight;
    std::vector<uint8_t> picture(kPixels * kBgraPixelBytes);
    std::vector<uint8_t> copy(picture.size());
    // The generator has its default seed, so each run converts the same pixels, with varied alpha
    // values.
    std::ranges::generate(picture, [random = std::minstd_rand()]() mutable { return static_cast<uint8_t>(random()); });
    return MedianMicroseconds([&] {
        Img_UnpremultiplyBGRA(copy.data(), picture.data(), kPixels);
        Keep(copy.data());
    });
}

// The simulated board's own work is counted too.
template <eMVideoFormat kFormat>
double Overhead() {
    constexpr int kFrames = 4000;
    const Output output(ntv2sim::Clock::FreeRunning, kFormat);
    const double before = ProcessorTime();
    for (int frame = 0; frame < kFrames; ++frame) output.Put();
    // Units of 100 ns become microseconds by the division by 10: 20,000,000 units over 4000 frames
    // are 500 us each.
    return (ProcessorTime() - before) / 10 / kFrames;
}

// After the host has filled the ring, so that the output bridges the gap with its last picture.
double IdleProcessor() {
    constexpr DWORD kIdleMs = 2000;
    constexpr int kRingAndSlot = 4;
    const Output output(ntv2sim::Clock::RealTime, eMVF_HD1080_50i);
    // The constructor has put the first frame, so counting from 1 adds three more and makes four.
    for (int frame = 1; frame < kRingAndSlot; ++frame) output.Put();
    const double before = ProcessorTime();
    Sleep(kIdleMs);
    return 100 * (ProcessorTime() - before) / (kIdleMs * kTicksPerMs);
}

const Figure kUnpremultiply("key.unpremultiply-1080", "us", Unpremultiply<1920, 1080>);
const Figure kUnpremultiply8K("key.unpremultiply-4320", "us", Unpremultiply<7680, 4320>);
const Figure kOverhead("playout.overhead-1080", "us", Overhead<eMVF_HD1080_50i>);
const Figure kOverhead4K("playout.overhead-2160", "us", Overhead<eMVF_4K_UHD_25p>);
const Figure kIdle("playout.idle-cpu", "%", IdleProcessor);

}  // namespace
}  // namespace kx::bench
