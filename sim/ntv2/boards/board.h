// One simulated board: its settings, its channels, and what follows from the settings. Used under the rig's lock.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "boards/circulation.h"
#include "boards/frame_memory.h"
#include "boards/timing.h"
#include "boards/widgets.h"
#include "ntv2sim/board_state.h"
#include "ntv2sim/frame.h"
#include "ntv2sim/network_state.h"

namespace ntv2sim {

using RealTime = std::chrono::steady_clock::time_point;

struct Interrupt {
    uint64_t count = 0;
    int waiters = 0;  // for the one that has not come yet

    void Raise() {
        ++count;
        waiters = 0;
    }
};

// AJA's SDK says that a bidirectional SDI connector turned from output to input may take about 10 frames before the
// board reports the format that arrives. Until then its receiver still reports what the connector was sending.
struct Settling {
    static constexpr int kFrames = 10;

    int framesLeft = 0;
    NTV2VideoFormat sent = NTV2_FORMAT_UNKNOWN;
};

struct Channel {
    // AJA's driver has an engine for each direction, and both run. The SDK's calls reach the one of the frame store's
    // mode (`Board::Reached`), but for a stop, which ends both.
    Circulation inputRing;
    Circulation outputRing;
    Interrupt input;
    Interrupt output;
    // Since when the free-running clock has been waiting for this channel.
    std::optional<RealTime> holdingSince;
    // Of the SDI connector with this channel's number, counted in the channel's frames.
    Settling settling;
    // Where a stopped ring left the present frame for input and for output, until the host writes it.
    std::optional<ULWord> leftInputFrame;
    std::optional<ULWord> leftOutputFrame;

    bool IsAwaited() const { return input.waiters + output.waiters > 0; }
    Circulation& Engine(bool _input) { return _input ? inputRing : outputRing; }
    const Circulation& Engine(bool _input) const { return _input ? inputRing : outputRing; }
    bool IsCirculating() const { return !inputRing.IsStopped() || !outputRing.IsStopped(); }
};

// The frame stores that share one picture. The first one's ring holds it.
struct Group {
    int first = 0;
    int count = 1;
    std::optional<Division> division;
};

struct Board {
    NTV2DeviceID model = DEVICE_ID_NOTFOUND;
    int index = 0;
    std::string identifier;
    BoardState state;
    NetworkState network;
    std::array<Channel, kMaxChannels> channels;
    TimecodeSlots outputTimecodes = NoTimecodes();
    Time watchdogKicked{};
    // The output part of each audio system's buffer, made when a ring first plays from it.
    std::array<AudioMemory, kMaxChannels> audioOutput;
    FrameMemory memory;

    bool Has(Widget _widget, int _index) const { return ntv2sim::Has(model, _widget, _index); }
    bool HasInput(Connector _connector) const;
    bool HasOutput(Connector _connector) const;

    // Without multi-format mode every channel has the timing of the first.
    const FrameStoreState& Timing(int _channel) const { return state.channels[state.multiFormat ? _channel : 0]; }
    NTV2VideoFormat Format(int _channel) const;
    Time Period(int _channel) const { return RasterOf(Timing(_channel).baseFormat).period; }
    // As in AJA's driver: a standard that is not progressive, and no level B, interrupts at each field.
    bool IsInterlaced(int _channel) const;
    Time InterruptPeriod(int _channel) const {
        return IsInterlaced(_channel) ? Period(_channel) / 2 : Period(_channel);
    }
    // The field that the output sends at _now: the first, where it interrupts once a frame.
    NTV2FieldID OutputField(int _channel, Time _now) const;
    NTV2VANCMode VancMode(int _channel) const;
    // The engine that the SDK's calls for the channel reach: that of its frame store's mode.
    Circulation& Reached(int _channel) { return channels[_channel].Engine(state.channels[_channel].capturing); }
    const Circulation& Reached(int _channel) const {
        return channels[_channel].Engine(state.channels[_channel].capturing);
    }
    Group GroupOf(int _channel) const;
    AudioMemory OutputAudio(NTV2AudioSystem _system);

    // These reach other channels as they do on a board, and answer false where the model lacks the mode.
    void SetFormat(int _channel, NTV2VideoFormat _format);
    bool SetSquares(int _channel, bool _enable);
    bool SetInterleave(int _channel, bool _enable);
    bool SetQuadQuad(int _channel, bool _enable);
    bool SetQuadQuadSquares(bool _enable);

    // A frame number counts in frames of the channel's own size.
    uint64_t FrameBytes(int _channel) const;
    int FramesInMemory(int _channel) const;
    // Another channel whose ring shares memory with these frames.
    std::optional<int> Overlapping(int _channel, int _startFrame, int _endFrame) const;
    // The frame that a frame store captures into or plays: a running ring's present one, else the register's.
    ULWord PresentFrame(int _channel, bool _input) const;
    // How the frame store reads its frames now, and what it shows of _frame so: a frame that was written in another
    // raster or layout is read in this one all the same, as a board scans its memory.
    Reading ReadingOf(int _channel) const;
    Picture Scan(int _channel, ULWord _frame) const;
    // Another frame store, enabled and not circulating, whose present frame shares memory with these frames, as the
    // SDK's placement counts them; _skipped are taken as disabled.
    std::optional<int> Presenting(int _startFrame, int _endFrame, int _channel, Group _skipped) const;

    bool Transmits(int _sdi) const;
    bool Receives(int _sdi) const;
    bool WatchdogExpired(Time _now) const;
    bool IsBypassed(int _pair, Time _now) const;
    ULWord Register(ULWord _number) const;
    // As a program reads it at _now: the status registers also show the field of each output.
    ULWord RegisterAt(ULWord _number, Time _now) const;
    void WriteRegister(ULWord _number, ULWord _bits, ULWord _mask);
};

// Where a status register shows the field of output _channel (one to eight, from 0), as AJA's SDK and driver read it:
// the bit is set in the second field.
struct FieldBit {
    ULWord number;
    ULWord shift;
};
FieldBit OutputFieldBit(int _channel);

// As the SDK's WriteOutputTimingControl: in multi-format mode the output's own timing register; without it, on a
// board that has the mode, those of all its video channels, one to eight; on any other board that of output 1.
// A register holds the two offsets.
void WriteOutputTiming(Board& _board, int _output, int _horizontal, int _vertical);

struct OutputTiming {
    int horizontal = 0;
    int vertical = 0;
};

// As the SDK's ReadOutputTimingControl: in multi-format mode the output's own register, without it output 1's,
// whichever output is named.
OutputTiming ReadOutputTiming(const Board& _board, int _output);

}  // namespace ntv2sim
