/*
 * Keeps an entry for each call name, whose running count decides which call fails or is held.
 * Admit raises that count, so TakesHold must follow it before the same name is admitted again.
 */
#include "boards/call_log.h"

#include <utility>

namespace ntv2sim {
namespace {

// A misuse that is repeated with every frame must not eat the memory.
constexpr size_t kMaxMisuses = 100;

}  // namespace

bool CallLog::Admit(std::string_view _name) {
    Entry& entry = EntryOf(_name);
    ++entry.count;
    const bool traced = m_tracing && (!m_tracedThread || *m_tracedThread == std::this_thread::get_id());
    // Numbered from the start of the trace: a count of 12 with 10 before it gives 2.
    if (traced) m_trace.push_back({std::string(_name), static_cast<int>(entry.count - entry.countBeforeTrace)});
    // The erase comes first, so a single failure is used up even while the name always fails.
    return entry.failsAt.erase(entry.count) == 0 && !entry.failsAlways;
}

void CallLog::FailOnce(std::string_view _name, int _nth) {
    Entry& entry = EntryOf(_name);
    // With 4 calls made, an _nth of 1 fails the fifth.
    entry.failsAt.insert(entry.count + _nth);
}

bool CallLog::TakesHold(std::string_view _name) {
    Entry& entry = EntryOf(_name);
    if (entry.holdsAt.erase(entry.count) == 0) return false;
    m_holding = true;
    return true;
}

void CallLog::ClearFaults() {
    // Only the failures go; pending holds and the counts stay.
    for (auto& [name, entry] : m_entries) {
        entry.failsAt.clear();
        entry.failsAlways = false;
    }
}

void CallLog::StartTrace(bool _callerOnly) {
    m_tracedThread = _callerOnly ? std::optional(std::this_thread::get_id()) : std::nullopt;
    for (auto& [name, entry] : m_entries) {
        entry.countBeforeTrace = entry.count;
    }
    m_trace.clear();
    m_tracing = true;
}

std::vector<TracedCall> CallLog::StopTrace() {
    m_tracing = false;
    return std::exchange(m_trace, {});
}

void CallLog::AddMisuse(std::string _text) {
    if (m_misuses.size() < kMaxMisuses) m_misuses.push_back(std::move(_text));
}

CallLog::Entry& CallLog::EntryOf(std::string_view _name) {
    const auto found = m_entries.find(_name);
    return found != m_entries.end() ? found->second : m_entries[std::string(_name)];
}

}  // namespace ntv2sim
