// One call to a board, from its start to its answer: holds the rig's lock, counts the call and knows whether it is
// to fail. Everything that stands for a call of the SDK begins with one.
#pragma once

#include <cstring>
#include <optional>
#include <string>

#include "boards/world.h"
#include "ntv2card.h"

namespace ntv2sim {

// What an open CNTV2Card holds.
struct Handle {
    std::shared_ptr<World> world;
    int board = 0;
    // For each subscription, the interrupt that its last wait saw. Like an event, it remembers one that came between.
    std::array<std::optional<uint64_t>, kMaxChannels> inputSeen{};
    std::array<std::optional<uint64_t>, kMaxChannels> outputSeen{};
};

class Call {
public:
    Call(CNTV2Card& _card, const char* _name);
    // A call that sets something up lets the driver's monitor follow it at once (FollowRoutes).
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // False when the card is closed, the rig is gone or the call is to fail. Nothing else may be used then,
    // but for the three checks, which answer false too.
    explicit operator bool() const { return m_admitted; }

    // For a call that only asks, or that the SDK itself turns down without harm.
    bool Has(Widget _widget, int _index) const;
    // These two record a misuse when they answer false.
    bool Needs(Widget _widget, int _index);
    bool Requires(bool _condition, const char* _complaint);
    // Answers false.
    bool Misuse(const std::string& _complaint);

    Handle& GetHandle() const { return *m_handle; }
    World& GetWorld() const { return *m_handle->world; }
    Board& GetBoard() const { return GetWorld().studio.boards[m_handle->board]; }
    BoardState& State() const { return GetBoard().state; }
    NTV2DeviceID Model() const { return GetBoard().model; }

private:
    Handle* m_handle;
    const char* m_name;
    std::optional<World::Visit> m_visit;
    bool m_admitted = false;
};

// Ends a chain of checks: `return call.Needs(...) && Assign(setting, value);`
template <typename To, typename From>
bool Assign(To& _to, const From& _from) {
    _to = _from;
    return true;
}

// The bits of an enumeration that a caller may have filled with any number, as a register takes them, without reading
// it as the enumeration.
template <typename Enum>
ULWord BitsOf(const Enum& _value) {
    static_assert(sizeof(Enum) == sizeof(ULWord));
    ULWord bits = 0;
    std::memcpy(&bits, &_value, sizeof bits);
    return bits;
}

// Makes a call for each channel of a set, and answers whether all went well.
template <typename Action>
bool ForEach(const NTV2ChannelSet& _channels, Action _action) {
    bool all = true;
    for (const NTV2Channel channel : _channels) {
        all = _action(channel) && all;
    }
    return all;
}

}  // namespace ntv2sim
