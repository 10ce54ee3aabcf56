// What the simulated boards themselves cost, so that it can be told from the module's cost.
#include <cstring>
#include <stdexcept>

#include "ntv2card.h"
#include "ntv2sim/rig.h"
#include "support/figure.h"

namespace kx::bench {
namespace {

constexpr NTV2VideoFormat kFormat = NTV2_FORMAT_1080p_6000_A;
constexpr size_t kPictureBytes = size_t{1920} * 1080 * 2;

// Frame store 1 plays into SDI 1, and frame store 2 captures SDI 2.
void StartLoop(CNTV2Card& _card) {
    const NTV2ChannelSet stores = NTV2MakeChannelSet(NTV2_CHANNEL1, 2);
    _card.EnableChannels(stores);
    _card.SetVideoFormat(stores, kFormat);
    _card.SetFrameBufferFormat(stores, NTV2_FBF_8BIT_YCBCR);
    _card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
    _card.Connect(NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1YUV);
    _card.Connect(NTV2_XptFrameBuffer2Input, NTV2_XptSDIIn2);
    _card.AutoCirculateInitForOutput(NTV2_CHANNEL1);
    _card.AutoCirculateInitForInput(NTV2_CHANNEL2);
    _card.AutoCirculateStart(NTV2_CHANNEL1);
    _card.AutoCirculateStart(NTV2_CHANNEL2);
}

double LoopOneFrame() {
    ntv2sim::Rig rig;
    rig.AddBoard(DEVICE_ID_CORVID88);
    rig.Cable(ntv2sim::Sdi(1), ntv2sim::Sdi(2));
    CNTV2Card card(0);
    StartLoop(card);
    rig.Step();

    const std::vector<uint8_t> sent(kPictureBytes, 0x5A);
    std::vector<uint8_t> received(kPictureBytes);
    AUTOCIRCULATE_TRANSFER out;
    AUTOCIRCULATE_TRANSFER in;
    out.acVideoBuffer.Set(sent.data(), sent.size());
    in.acVideoBuffer.Set(received.data(), received.size());
    const double time = MedianMicroseconds([&] {
        card.AutoCirculateTransfer(NTV2_CHANNEL1, out);
        rig.Step();
        card.AutoCirculateTransfer(NTV2_CHANNEL2, in);
    });
    if (received != sent) throw std::runtime_error("the picture did not arrive");
    return time;
}

// What the loop may take: the same picture, copied three times in a row.
double CopyThreeTimes() {
    std::vector<std::vector<uint8_t>> pictures(4, std::vector<uint8_t>(kPictureBytes, 0x5A));
    return MedianMicroseconds([&] {
        for (size_t i = 1; i < pictures.size(); ++i)
            std::memcpy(pictures[i].data(), pictures[i - 1].data(), kPictureBytes);
        Keep(pictures.back().data());
    });
}

// The default rig, while a thread waits for each of its interrupts.
double IdleShare() {
    constexpr UWord kFrames = 120;
    CNTV2Card card(0);
    card.SetVideoFormat(kFormat);
    card.SubscribeOutputVerticalEvent(NTV2_CHANNEL1);
    const double before = ProcessorSeconds();
    for (UWord frame = 0; frame < kFrames; ++frame) card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1);
    return 100 * (ProcessorSeconds() - before) / (kFrames / 60.0);
}

const Figure kLoop("sim.loop-1080", "us", LoopOneFrame);
const Figure kCopies("sim.three-copies-1080", "us", CopyThreeTimes);
const Figure kIdle("sim.idle-cpu", "%", IdleShare);

}  // namespace
}  // namespace kx::bench
