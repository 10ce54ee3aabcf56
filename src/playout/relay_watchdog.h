// The watchdog of a pair of bypass relays, switched on for as long as this lives. Unless it is kicked in time, the
// board joins the pair's input to its output. The card must outlive it.
#pragma once

#include <optional>

#include "aja/board_channel.h"
#include "props/node.h"

namespace kx {

class RelayWatchdog {
public:
    // The pair that `_link` belongs to, when the board has relays and the settings ask for that pair's watchdog.
    static std::optional<UWord> WantedPair(const BoardChannel& _board, NTV2Channel _link,
                                           XMLParse::XMLNodeImpl& _props);

    RelayWatchdog(const BoardChannel& _board, UWord _pair);
    RelayWatchdog(const RelayWatchdog&) = delete;
    RelayWatchdog& operator=(const RelayWatchdog&) = delete;
    ~RelayWatchdog();

    // Sets the time-out, and gives the relays time to switch.
    void Arm(int _timeoutFrames, double _framesPerSecond) const;
    void Kick() const;

private:
    void LogState() const;

    const BoardChannel& m_board;
    const UWord m_pair;
    bool m_wasEnabled = false;
};

}  // namespace kx
