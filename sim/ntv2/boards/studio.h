// The boards and everything plugged into them, at one moment. Used under the rig's lock.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <variant>

#include "boards/board.h"
#include "boards/generator.h"
#include "boards/network.h"

namespace ntv2sim {

// Where a signal is made: nowhere, in a generator, or by the board behind an output.
using Origin = std::variant<std::monostate, RunningGenerator*, Connector>;

// The audio system of a board whose sound an output carries.
struct SoundSource {
    int board = 0;
    NTV2AudioSystem system = NTV2_AUDIOSYSTEM_1;

    bool operator==(const SoundSource&) const = default;
};

struct Recorder {
    size_t limit = 0;
    std::deque<Frame> frames;
    // Of the newest frame, which is still on air: when it began, and whose sound it carries.
    Time newestAt{};
    std::optional<SoundSource> newestSound;
};

struct Studio {
    Time now{};
    std::deque<Board> boards;
    // By input: the output at the other end of its cable, or its generator.
    std::map<Connector, std::variant<Connector, RunningGenerator>> plugs;
    std::map<Connector, Recorder> recorders;

    // Follow the cables and the bypass relays, and mind which way a connector is turned.
    // An input of an IP board with nothing plugged into it is fed by the network, for each essence on its own.
    Origin Feeding(Connector _input, Essence _essence = Essence::Pictures);
    Origin Behind(Connector _output);

    // The next moment at which a frame of any channel or generator ends.
    Time NextInterrupt() const;
    // Does what the boards and recorders do at that moment.
    void Interrupt();
    // Jumps over a time in which nobody called, and in which every ring stays full or empty.
    void Skip(Time _time);
    // Playback that stops now, in the middle of a frame: the rest of that frame's sound is silent on the wire.
    void CutSound(SoundSource _source);
};

}  // namespace ntv2sim
