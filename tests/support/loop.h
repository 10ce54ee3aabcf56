// The example's programme, played on one channel of a stepped rig and checked where another captures it. Nothing
// depends on how fast the machine is: time moves only when both sides are ready. For the test's own thread.
//
//     Loop loop(rig, runtime, playout, NTV2_CHANNEL1, capture, NTV2_CHANNEL2, capture.Format(eMVF_HD1080_50i));
//     loop.Run(10);
//     EXPECT_EQ(loop.Findings(), "");
#pragma once

#include <span>

#include "examples/loopback/programme.h"
#include "support/host.h"
#include "support/sim_runtime.h"

namespace kx::test {

class Loop {
public:
    // The most that a frame takes from its put to a reader: for a host that puts in time, one interrupt in the slot,
    // two in the ring, one on air, and one to the reader.
    static constexpr int kStepsOnTheWay = 5;

    // Starts both objects, whose channels must be selected. Throws when either does not start.
    Loop(ntv2sim::Rig& _rig, const SimRuntime& _runtime, Playout _playout, ntv2sim::ChannelId _out, Capture _capture,
         ntv2sim::ChannelId _in, const VidProps& _format);

    // The programme begins shortly before a full second, so that this many frames bring a cue and a timecode's carry.
    void Run(int _frames = 12) { Run(std::array{this}, _frames); }
    // Loops of one rig and one frame rate, side by side.
    static void Run(std::span<Loop* const> _loops, int _frames);
    // As Run, but the playout is back in its wait after each field, so that it sees every interrupt of an interlaced
    // picture on its own.
    void RunFieldByField(int _frames = 12);

    // What is lost, repeated or damaged so far, one line each.
    std::string Findings() const;

private:
    void Play();
    void Collect();
    void Check(const Frame& _frame);

    ntv2sim::Rig& m_rig;
    const SimRuntime& m_runtime;
    Playout m_playout;
    ntv2sim::ChannelId m_out;
    Capture m_capture;
    ntv2sim::ChannelId m_in;
    Programme m_programme;

    int m_firstNumber;
    int m_played = 0;
    int m_received = 0;
    bool m_repeatedFirst = false;
    // The first channel's samples. Playout keeps one of silence in hand.
    std::vector<int32_t> m_soundSent{0};
    std::vector<int32_t> m_soundReceived;
    std::string m_findings;
};

}  // namespace kx::test
