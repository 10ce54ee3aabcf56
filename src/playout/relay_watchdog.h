// The watchdog of a pair of bypass relays, switched on for as long as the start's changes hold it. Unless it is kicked
// in time, the board joins the pair's input to its output. The pair's watchdog and the time-out, which both pairs
// share, are the board's: the last channel that relies on them puts them back. The board must outlive it.
#pragma once

#include <optional>

#include "aja/board_changes.h"
#include "props/node.h"

namespace kx {

class RelayWatchdog {
public:
    // The pair that `_link` belongs to, when the board has relays and the settings ask for that pair's watchdog.
    static std::optional<UWord> WantedPair(const BoardChannel& _board, NTV2Channel _link,
                                           XMLParse::XMLNodeImpl& _props);

    // Switches the watchdog on, sets the time-out and gives the relays time to switch; `_changes` relies on both.
    RelayWatchdog(const BoardChannel& _board, UWord _pair, int _timeoutFrames, double _framesPerSecond,
                  BoardChanges& _changes);

    void Kick() const;

private:
    void LogState() const;

    const BoardChannel& m_board;
};

}  // namespace kx
