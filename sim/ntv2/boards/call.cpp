/*
 * Starts a simulated call by entering the world, counting the call under its name and waiting if a
 * test holds it, and ends one that sets something up by following the routes. Without admission,
 * Has, Needs and Requires answer false and record nothing.
 */
#include "boards/call.h"

#include <string_view>

#include "boards/monitor.h"

namespace ntv2sim {
namespace {

// A test that forgets to release a held call fails rather than hangs.
constexpr std::chrono::seconds kLongestCallHold{30};

}  // namespace

Call::Call(CNTV2Card& _card, const char* _name) : m_handle(_card.m_handle.get()), m_name(_name) {
    if (m_handle != nullptr && !GetWorld().dismantled) {
        m_visit.emplace(GetWorld());
        m_admitted = GetWorld().calls.Admit(_name);
        // Asked after Admit, since a hold is matched against the count that Admit has just raised.
        if (GetWorld().calls.TakesHold(_name)) {
            GetWorld().NoteChange();
            GetWorld().Await([this] { return !GetWorld().calls.IsHolding(); }, kLongestCallHold);
            // When the wait times out the flag is still set, so it is cleared here.
            GetWorld().calls.Release();
        }
    }
}

Call::~Call() {
    const std::string_view name = m_name;
    const bool setsUp = name.starts_with("Set") || name.starts_with("Enable") || name.starts_with("Disable") ||
                        name.starts_with("Connect") || name.starts_with("Disconnect") || name == "ClearRouting" ||
                        name.starts_with("Apply");
    // SetReference gets here, GetReference does not. m_visit is destroyed after this body, so the
    // routes are followed within the visit.
    if (m_admitted && setsUp) FollowRoutes(GetWorld().studio, GetBoard());
}

bool Call::Has(Widget _widget, int _index) const {
    return m_admitted && GetBoard().Has(_widget, _index);
}

bool Call::Needs(Widget _widget, int _index) {
    return m_admitted && (Has(_widget, _index) || Misuse("there is no " + NameOf(_widget, _index)));
}

bool Call::Requires(bool _condition, const char* _complaint) {
    return m_admitted && (_condition || Misuse(_complaint));
}

bool Call::Misuse(const std::string& _complaint) {
    GetWorld().calls.AddMisuse(GetBoard().identifier + ": " + m_name + ": " + _complaint);
    return false;
}

}  // namespace ntv2sim
