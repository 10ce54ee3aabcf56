#include "boards/call.h"

namespace ntv2sim {
namespace {

// A test that forgets to release a held call fails rather than hangs.
constexpr std::chrono::seconds kLongestCallHold{30};

}  // namespace

Call::Call(CNTV2Card& _card, const char* _name) : m_handle(_card.m_handle.get()), m_name(_name) {
    if (m_handle != nullptr && !GetWorld().dismantled) {
        m_visit.emplace(GetWorld());
        m_admitted = GetWorld().calls.Admit(_name);
        if (GetWorld().calls.TakesHold(_name)) {
            GetWorld().NoteChange();
            GetWorld().Await([this] { return !GetWorld().calls.IsHolding(); }, kLongestCallHold);
            GetWorld().calls.Release();
        }
    }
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
