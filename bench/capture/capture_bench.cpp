// The processor time of a capture. It is that of the whole process, so the simulated board and runtime count too.
#include <stdexcept>

#include "capture/capture_object.h"
#include "ntv2sim/rig.h"
#include "support/figure.h"
#include "support/sim_runtime.h"

namespace kx::bench {
namespace {

// A CEA-608 pair, a caption distribution packet and a splice request, as the board stores them.
constexpr uint8_t kPackets[] = {
    0xFF, 0xA0, 12,   0x61, 2, 3,  0x8C, 0x94, 0x2C, 0,                                         //
    0xFF, 0xA0, 9,    0x61, 1, 16, 0x96, 0x69, 16,   0x8F, 0x43, 0, 1, 0x72, 0xE1, 0xFC, 0x94,  //
    0x2C, 0x74, 0,    1,    0, 0,                                                               //
    0xFF, 0xA0, 11,   0x41, 7, 31, 0x08, 0xFF, 0xFF, 0,    30,   0, 0, 1,    0,    0,    0,     //
    0,    1,    0x01, 0x01, 0, 14, 1,    0,    0,    0,    1,    0, 1, 0x0F, 0xA0, 0x01, 0x2C,  //
    0,    0,    1,    0,
};

// The process id keeps the names apart when several benches run at once.
std::string BoardName() {
    return "Bench" + std::to_string(GetCurrentProcessId());
}

test::Frame Take(IKXSource_I& _source) {
    test::Frame frame;
    ThrowIfFailed(_source.SourceFrameGet(frame.Put(), 30 * kTicksPerSecond, nullptr));
    return frame;
}

// Opens a capture on a free-running board that sends pictures with ancillary packets, then divides
// the processor time spent by the frames transferred. Everything up to the first frame lies before
// the baseline, so the cost of opening is left out.
double MicrosecondsPerFrame(NTV2VideoFormat _format) {
    constexpr int kFrames = 3000;
    const test::SimRuntime runtime;
    ntv2sim::Rig rig(ntv2sim::Clock::FreeRunning);
    rig.AddBoard(DEVICE_ID_KONA5_8KMK, BoardName());
    rig.MovePictures(false);
    const auto insert = [](uint32_t, ntv2sim::Frame& _frame) {
        _frame.ancillary[0].assign(std::begin(kPackets), std::end(kPackets));
    };
    rig.Generate(ntv2sim::Sdi(1), {.format = _format, .edit = insert});

    const auto capture = MakeObject<CCoKXCaptureAJA2>();
    ThrowIfFailed(capture->DeviceOpen(nullptr, CComBSTR(L"capture_cc=true capture_vanc=true").Get()));
    const test::Frame first = Take(*capture);
    // A capture that skipped the captions, the cue or the audio would look cheaper than it is, so
    // the figure is refused unless the first frame carries all three.
    if (!test::TextOf(first, L"SCTE-104") || !test::BlobOf(first, L"C708") ||
        test::InfoOf(first).props.audio.channels != 16) {
        throw std::runtime_error("the frame lacks what was sent with it");
    }

    // The board does not wait for the reader, so the frames transferred can differ from the
    // `kFrames` taken. The work is divided by the transfers: 1.5 s over 6000 of them gives 250 us,
    // however many were taken.
    const uint64_t transfers = rig.Status(NTV2_CHANNEL1).transfers;
    const double before = ProcessorSeconds();
    for (int frame = 0; frame < kFrames; ++frame) Take(*capture);
    return 1e6 * (ProcessorSeconds() - before) / static_cast<double>(rig.Status(NTV2_CHANNEL1).transfers - transfers);
}

// A started channel without a signal.
double IdleShare() {
    constexpr DWORD kSeconds = 5;
    const test::SimRuntime runtime;
    ntv2sim::Rig rig(ntv2sim::Clock::RealTime);
    rig.AddBoard(DEVICE_ID_CORVID88, BoardName());
    const auto capture = MakeObject<CCoKXCaptureAJA2>();
    ThrowIfFailed(capture->DeviceOpen(nullptr, nullptr));
    const double before = ProcessorSeconds();
    Sleep(kSeconds * 1000);
    // Processor seconds over elapsed seconds: 0.05 s in 5 s gives 1 %. The time of all threads is
    // added up, so several busy ones can exceed 100.
    return 100 * (ProcessorSeconds() - before) / kSeconds;
}

const Figure kHd("capture.overhead-1080", "us", [] { return MicrosecondsPerFrame(NTV2_FORMAT_1080p_6000_A); });
const Figure k4K("capture.overhead-2160", "us", [] { return MicrosecondsPerFrame(NTV2_FORMAT_3840x2160p_6000); });
const Figure kIdle("capture.idle-cpu", "%", IdleShare);

}  // namespace
}  // namespace kx::bench
