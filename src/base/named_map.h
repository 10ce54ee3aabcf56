// A cache of counted objects under names of any case, with a collector thread that drops those no longer in use.
// Any thread may call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/auto_obj.h"
#include "base/clock.h"
#include "base/rw_lock.h"
#include "base/str_hash_map.h"
#include "base/thread.h"
#include "com/apartment.h"

namespace kx {

// What the collector needs of an object: when it was last used, on the process clock.
class AgingObject : public AutoObjBase {
public:
    void MarkUsed(int64_t _time = ProcessClock().GetTime()) noexcept { m_lastUse = _time; }

    // Each holder besides the map makes the object look 1000 s younger, so what is still held goes last.
    int64_t AgeKey() noexcept;

private:
    std::atomic<int64_t> m_lastUse = ProcessClock().GetTime();
};

// T derives from AgingObject. Objects are released under the map's lock, so a destructor must not wait for a thread
// that uses the map.
template <class T, class Lock>
class CNamedPtrMap_GC {
public:
    static constexpr int kMinEntries = 3;
    static constexpr int kMaxEntries = 16;
    static constexpr int64_t kMaxIdleTime = 3 * kTicksPerSecond;
    static constexpr DWORD kCollectPeriodMs = 1000;

    // False when the name is taken or there is no object.
    bool Add(std::wstring_view _name, CAutoObj<T> _object) {
        const CRWSynchroLiteGuard guard(m_lock, LockMode::Exclusive);
        return _object && m_entries.Add(_name, std::move(_object));
    }

    CAutoObj<T> Find(std::wstring_view _name) {
        const CRWSynchroLiteGuard guard(m_lock, LockMode::Shared);
        const CAutoObj<T>* found = m_entries.Find(_name);
        return found ? *found : nullptr;
    }

    // Starts the collector, unless it runs.
    HRESULT Start() noexcept {
        if (m_collector.IsRunning() == ThreadState::Running) return S_FALSE;
        return m_collector.Start([this] {
            const MultithreadedApartment apartment;
            while (!m_collector.WaitForStop(kCollectPeriodMs)) Collect(ProcessClock().GetTime());
        });
    }

    // Waits for the collector to end and empties the map.
    void Stop() noexcept {
        m_collector.Stop();
        const CRWSynchroLiteGuard guard(m_lock, LockMode::Exclusive);
        m_entries.RemoveAll();
    }

    // One pass. Oldest first, it drops entries that are idle or too many, but never goes below the minimum.
    void Collect(int64_t _now) {
        const CRWSynchroLiteGuard guard(m_lock, LockMode::Exclusive);
        std::multimap<int64_t, std::wstring> oldestFirst;
        for (const auto& entry : m_entries) oldestFirst.emplace(entry.value->AgeKey(), entry.key);

        for (const auto& [ageKey, name] : oldestFirst) {
            const bool unwanted = m_entries.GetSize() > kMaxEntries || ageKey < _now - kMaxIdleTime;
            if (!unwanted || m_entries.GetSize() <= kMinEntries) break;
            m_entries.RemoveAt(m_entries.FindKey(name));
        }
    }

private:
    Lock m_lock;
    CStrHashMap<CAutoObj<T>> m_entries;
    CSimpleThreadBase m_collector;
};

// The kind of object that the module's map is for. No device of this module makes one.
class DXV11Processor final : public AgingObject {};

// The module's map. Its first lock calls Start and its last unlock Stop.
CNamedPtrMap_GC<DXV11Processor, CRWSynchroLiteCS>& NamedObjects();

}  // namespace kx
