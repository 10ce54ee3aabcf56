// The boards, cables and test equipment behind the NTV2 calls of this process. While a Rig lives the scanner finds
// its boards; without one it finds a Corvid 88 in real time with SDI 1 to 2, 3 to 4, 5 to 6 and 7 to 8 cabled.
// Any thread may call a Rig. It has no thread of its own: time moves inside the calls.
//
//     Rig rig;
//     rig.AddBoard(DEVICE_ID_CORVID88);
//     rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
//     ... start a capture ...
//     rig.StepWhenWaiting(NTV2_CHANNEL1, 5);
//     EXPECT_THAT(rig.Misuses(), IsEmpty());
//
// Frames take as long as on a board. One that is transferred out goes on air at the second interrupt after it; one
// that comes in can be transferred at the interrupt that ends it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ntv2sim/board_state.h"
#include "ntv2sim/frame.h"
#include "ntv2sim/model.h"
#include "ntv2sim/network_state.h"

namespace ntv2sim {

class World;

enum class Clock {
    Stepped,  // moves only in Step and Advance
    RealTime,
    // Moves when a thread waits for an interrupt and no channel would drop a frame by it. A channel that holds it
    // up for a second is left behind until its next transfer.
    FreeRunning,
};

// A channel of a board. Converts from a bare NTV2Channel, which means the first board.
struct ChannelId {
    ChannelId(NTV2Channel _channel, int _board = 0) : channel(_channel), board(_board) {}  // NOLINT(*-explicit-*)

    NTV2Channel channel;
    int board;
};

// The _nth call of that name, counted from 1 on all boards together.
struct TracedCall {
    std::string name;
    int nth = 0;

    bool operator==(const TracedCall&) const = default;
};

// A board or connector that the rig lacks is answered with std::out_of_range.
class AJAExport Rig {
public:
    explicit Rig(Clock _clock = Clock::Stepped);
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    // Every later call on a card that is still open fails.
    ~Rig();

    // Gives the board's index. The scanner reports _identifier, or else the model, " - " and the index.
    // Its capabilities can be changed with a ModelOverride.
    int AddBoard(NTV2DeviceID _model, const std::string& _identifier = {});

    // Each of these replaces what was plugged into the input.
    void Cable(Connector _output, Connector _input);
    void Generate(Connector _input, Generator _generator);
    // A 4K or 8K generator as four squares, on _first and the three inputs after it.
    void GenerateSquares(Connector _first, const Generator& _generator);
    // A 4K generator as two-sample interleave (SMPTE ST 425-5) over four 3G links, from _first on.
    void GenerateInterleaved(Connector _first, const Generator& _generator);
    void Unplug(Connector _input);

    // Keeps the newest _limit frames that leave the output from now on. Nothing is kept while it has no signal.
    void Record(Connector _output, size_t _limit = 64);
    std::vector<Frame> TakeRecorded(Connector _output);
    // What is on the output at this moment.
    std::optional<Frame> Look(Connector _output);

    BoardState State(int _board = 0);
    NetworkState Network(int _board = 0);
    // Changes settings as another program or a fault would, such as `ready` and `interruptsStopped`.
    void Change(const std::function<void(BoardState&)>& _change, int _board = 0);
    NTV2VideoFormat VideoFormat(ChannelId _channel);
    // Of the engine that the SDK's calls reach: that of the frame store's mode.
    ChannelStatus Status(ChannelId _channel);
    // The timecode that AutoCirculate last put into an output slot, the LTC connectors included.
    NTV2_RP188 OutputTimecode(NTV2TCIndex _slot, int _board = 0);
    // One line for each call that a board had to refuse because it was wrong.
    std::vector<std::string> Misuses();

    void SetClock(Clock _clock);
    // With false, transfers leave the picture's bytes alone, so that only the caller's own work takes time.
    void MovePictures(bool _move);
    // Moves on by frames of the fastest channel that circulates, without waiting for anybody.
    void Step(int _frames = 1);
    void Advance(std::chrono::milliseconds _time);
    // Steps as fast as the channel's thread comes back to its wait, and returns once it is there again. An interlaced
    // channel is stepped field by field, as its thread sees an interrupt at each.
    bool StepWhenWaiting(ChannelId _channel, int _frames = 1);

    // The waits answer false after half a minute, which is a failed test rather than a slow machine.
    // Until a thread waits for an interrupt of the channel that has not yet come.
    bool WaitUntilWaiting(ChannelId _channel);
    // Until the channel has made _total transfers since the rig was built.
    bool WaitForTransfers(ChannelId _channel, uint64_t _total);
    // _condition runs under the rig's lock.
    bool WaitForStatus(ChannelId _channel, const std::function<bool(const ChannelStatus&)>& _condition);
    // Until the call has been made _total times since the rig was built.
    bool WaitForCalls(const std::string& _name, uint64_t _total);

    // A call that is failed changes nothing and answers false, 0 or an unknown format. It is named as in
    // ntv2card.h; one that takes a set of channels counts once for each. _nth counts from now.
    void FailOnce(const std::string& _name, int _nth = 1);
    void FailAlways(const std::string& _name);
    void ClearFaults();
    uint64_t CallCount(const std::string& _name);
    // The _nth call from now of that name waits inside the board, with the rig's lock given up, until Release (or
    // half a minute), and then goes on as it would have; others may call meanwhile. For a call in the middle of
    // something that another thread is to overtake.
    void HoldOnce(const std::string& _name, int _nth = 1);
    bool WaitUntilHeld();
    void Release();
    // Lists the calls from now on. Each entry, given to FailOnce at the same point of another run, fails that call.
    // With _callerOnly, only the calls of the thread that starts the trace, and not those of channels that run.
    void StartTrace(bool _callerOnly = false);
    std::vector<TracedCall> StopTrace();

private:
    std::shared_ptr<World> m_world;
};

}  // namespace ntv2sim
