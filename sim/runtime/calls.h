// The door that every call into the stand-in runtime passes: it counts the call and fails it when a test has asked for
// that. Any thread may use it.
#pragma once

#include "base/lock.h"
#include "com/object.h"
#include "sim/runtime/control.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace kx::sim {

class Calls {
public:
    static Calls& Instance();

    // Counts the call. Gives the answer that a test has ordered for it, if any.
    std::optional<HRESULT> Enter(RuntimeCall _call);
    bool IsHidden(REFIID _iid) const;

    void Reset();
    void Fail(RuntimeCall _call, HRESULT _result, int _times, int _after);
    void SetHidden(REFIID _iid, bool _hidden);
    int Count(RuntimeCall _call) const;

private:
    struct Entry {
        int count = 0;
        int callsToPass = 0;
        int callsToFail = 0;
        HRESULT result = S_OK;
    };

    mutable CSRWLock m_lock;
    std::array<Entry, static_cast<size_t>(RuntimeCall::Count)> m_entries;
    std::vector<IID> m_hidden;
};

// The body of every method. `_body` gives an HRESULT, or nothing for S_OK.
template <class Body>
HRESULT Answer(RuntimeCall _call, Body&& _body) noexcept {
    return ComBoundary([&]() -> HRESULT {
        const std::optional<HRESULT> ordered = Calls::Instance().Enter(_call);
        return ordered ? *ordered : ComBoundary(_body);
    });
}

// An interface map that leaves out what a test has hidden.
template <class... Interfaces>
struct HidingMap : InterfaceMap<Interfaces...> {
    template <class T>
    static IUnknown* Find(T* _object, REFIID _iid) noexcept {
        return Calls::Instance().IsHidden(_iid) ? nullptr : InterfaceMap<Interfaces...>::Find(_object, _iid);
    }
};

// The place behind a required pointer; throws E_POINTER for null.
template <class T>
T& Required(T* _pointer) {
    if (!_pointer) Throw(E_POINTER);
    return *_pointer;
}

// A member that counts the living objects of its owner's class.
template <class Owner>
class AliveCount {
public:
    AliveCount() { ++m_count; }
    AliveCount(const AliveCount&) = delete;
    AliveCount& operator=(const AliveCount&) = delete;
    ~AliveCount() { --m_count; }

    static int Get() { return m_count; }

private:
    static inline std::atomic<int> m_count = 0;
};

}  // namespace kx::sim
