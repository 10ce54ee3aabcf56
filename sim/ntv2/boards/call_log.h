// Counts the calls made to the boards, fails those that a test asked to fail, and keeps the misuses.
// Used under the rig's lock.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ntv2sim/rig.h"

namespace ntv2sim {

class CallLog {
public:
    // Notes a call, and answers false if it is to fail.
    bool Admit(std::string_view _name);
    uint64_t Count(std::string_view _name) { return EntryOf(_name).count; }

    void FailOnce(std::string_view _name, int _nth);
    void HoldOnce(std::string_view _name, int _nth) { EntryOf(_name).holdsAt.insert(EntryOf(_name).count + _nth); }
    // Whether the call just admitted is the one to hold; it then waits until the hold is released.
    bool TakesHold(std::string_view _name);
    bool IsHolding() const { return m_holding; }
    void Release() { m_holding = false; }
    void FailAlways(std::string_view _name) { EntryOf(_name).failsAlways = true; }
    void ClearFaults();

    void StartTrace(bool _callerOnly);
    std::vector<TracedCall> StopTrace();

    void AddMisuse(std::string _text);
    const std::vector<std::string>& Misuses() const { return m_misuses; }

private:
    struct Entry {
        uint64_t count = 0;
        uint64_t countBeforeTrace = 0;
        std::set<uint64_t> failsAt;
        std::set<uint64_t> holdsAt;
        bool failsAlways = false;
    };

    Entry& EntryOf(std::string_view _name);

    std::map<std::string, Entry, std::less<>> m_entries;
    bool m_tracing = false;
    std::optional<std::thread::id> m_tracedThread;
    bool m_holding = false;
    std::vector<TracedCall> m_trace;
    std::vector<std::string> m_misuses;
};

}  // namespace ntv2sim
