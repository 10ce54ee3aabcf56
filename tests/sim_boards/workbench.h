// A rig with one board, and the few calls that make a channel of it play or capture.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "ntv2card.h"
#include "ntv2sim/rig.h"

namespace ntv2sim::test {

using Bytes = std::vector<uint8_t>;
using Route = std::pair<NTV2InputXptID, NTV2OutputXptID>;

constexpr NTV2VideoFormat kHd = NTV2_FORMAT_1080i_5000;
constexpr NTV2VideoFormat kSd = NTV2_FORMAT_625_5000;
constexpr NTV2FrameBufferFormat kYcbcr = NTV2_FBF_8BIT_YCBCR;
constexpr ULWord kAllOptions = AUTOCIRCULATE_WITH_RP188 | AUTOCIRCULATE_WITH_ANC;

// The host's side of one transfer.
struct HostFrame {
    Bytes video;
    std::vector<int32_t> audio;
    Bytes packets;
    AUTOCIRCULATE_TRANSFER transfer;

    bool Transfer(CNTV2Card& _card, NTV2Channel _channel);
};

// Whether a set-up starts an output's ring, or leaves it for the test to fill and start.
enum class Ring { Started, Initialised };

// Fails the test if it ends with a misuse that the test has not taken.
class Workbench {
public:
    explicit Workbench(NTV2DeviceID _model = DEVICE_ID_CORVID88, Clock _clock = Clock::Stepped);
    ~Workbench();

    void SetUpStores(NTV2Channel _first, UWord _count, NTV2VideoFormat _format, NTV2FrameBufferFormat _layout = kYcbcr);
    void Connect(std::initializer_list<Route> _routes);
    // With the channel's own audio system, timecode and packets.
    void StartOutput(NTV2Channel _channel, Ring _ring = Ring::Started);
    void StartInput(NTV2Channel _channel);
    // Frame store 1 over SDI 1, a cable and SDI 2 into frame store 2, both started.
    void Loop(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout = kYcbcr, Ring _output = Ring::Started);

    bool Send(NTV2Channel _channel, Bytes _video);
    // Sends the picture and steps until it is on air.
    void Show(NTV2Channel _channel, Bytes _video);
    // Steps until the channel has captured what is on air now, and transfers all frames up to that one.
    HostFrame& Receive(NTV2Channel _channel);
    // Empty without a signal.
    Bytes PictureOn(Connector _output);
    // Those that are new since the last call.
    size_t TakeMisuses();

    Rig rig;
    CNTV2Card card;

private:
    HostFrame m_received;
    size_t m_misusesTaken = 0;
};

// Bytes in which no two rows and no two neighbours are alike.
Bytes Noise(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout = kYcbcr, unsigned _seed = 1);
Bytes Repeated(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, const Bytes& _unit);
Bytes Black(NTV2VideoFormat _format);

// For pictures, which are too large to print.
#define EXPECT_SAME_BYTES(actual, expected) EXPECT_TRUE((actual) == (expected))

}  // namespace ntv2sim::test
