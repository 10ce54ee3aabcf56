#include "sim/runtime/calls.h"

#include <algorithm>

namespace kx::sim {

Calls& Calls::Instance() {
    static Calls calls;
    return calls;
}

std::optional<HRESULT> Calls::Enter(RuntimeCall _call) {
    const std::lock_guard lock(m_lock);
    Entry& entry = m_entries.at(static_cast<size_t>(_call));
    ++entry.count;
    if (entry.callsToPass > 0) {
        --entry.callsToPass;
        return std::nullopt;
    }
    if (entry.callsToFail == 0) {
        return std::nullopt;
    }
    if (entry.callsToFail != kEveryTime) {
        --entry.callsToFail;
    }
    return entry.result;
}

bool Calls::IsHidden(REFIID _iid) const {
    const std::lock_guard lock(m_lock);
    return std::ranges::any_of(m_hidden, [&](REFIID _hidden) { return _hidden == _iid; });
}

void Calls::Reset() {
    const std::lock_guard lock(m_lock);
    m_entries.fill({});
    m_hidden.clear();
}

void Calls::Fail(RuntimeCall _call, HRESULT _result, int _times, int _after) {
    const std::lock_guard lock(m_lock);
    Entry& entry = m_entries.at(static_cast<size_t>(_call));
    entry.callsToPass = _after;
    entry.callsToFail = _times;
    entry.result = _result;
}

void Calls::SetHidden(REFIID _iid, bool _hidden) {
    const std::lock_guard lock(m_lock);
    std::erase(m_hidden, _iid);
    if (_hidden) {
        m_hidden.push_back(_iid);
    }
}

int Calls::Count(RuntimeCall _call) const {
    const std::lock_guard lock(m_lock);
    return m_entries.at(static_cast<size_t>(_call)).count;
}

}  // namespace kx::sim
