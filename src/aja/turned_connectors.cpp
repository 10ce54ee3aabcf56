#include "aja/turned_connectors.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/format.h"
#include "base/handle.h"
#include "base/lock.h"

namespace kx {
namespace {

// For each connector, the interrupts still to wait for in the low half, and in the high half the readers' channels
// that have counted in this round. Several captures may read one connector: the count goes down once a round, when a
// reader comes to its next interrupt, so that two readers do not halve the wait. A new mapping is all zeros: nothing
// settles.
struct Record {
    LONG64 settling[NTV2_MAX_NUM_CHANNELS];
};

LONG InterruptsLeft(LONG64 _settling) {
    return static_cast<LONG>(_settling & 0xFFFFFFFF);
}

LONG64 Settling(LONG _left, ULONG _readers) {
    return static_cast<LONG64>((static_cast<ULONG64>(_readers) << 32) | static_cast<ULONG>(_left));
}

struct View {
    void operator()(Record* _record) const noexcept { UnmapViewOfFile(_record); }
};

// A mapping lasts while some process has it open, so each process keeps those that it has opened until it unloads
// the module: a turn outlives the start that made it.
class OpenRecords {
public:
    // Null when the mapping cannot be made; the connector is then taken to have settled.
    Record* Of(const ChannelName& _board) {
        const std::wstring name = _board.WithBoardIndex(Format(L"Kestrix.AJA2.Settling-%ws", _board.boardIdentifier));
        const std::lock_guard lock(m_lock);
        if (const auto found = m_open.find(name); found != m_open.end()) return found->second.view.get();
        CSmartHandle mapping(
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Record), name.c_str()));
        if (!mapping) return nullptr;
        std::unique_ptr<Record, View> view(
            static_cast<Record*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(Record))));
        if (!view) return nullptr;
        Record* record = view.get();
        m_open.emplace(name, Open{std::move(mapping), std::move(view)});
        return record;
    }

private:
    struct Open {
        CSmartHandle mapping;
        std::unique_ptr<Record, View> view;
    };

    CSRWLock m_lock;
    std::map<std::wstring, Open> m_open;
};

OpenRecords& Opened() {
    static OpenRecords records;
    return records;
}

}  // namespace

void NoteTurnToReceive(const ChannelName& _board, NTV2Channel _connector) {
    Record* record = Opened().Of(_board);
    if (record && _connector < NTV2_MAX_NUM_CHANNELS)
        InterlockedExchange64(&record->settling[_connector], Settling(kSettlingInterrupts, 0));
}

bool IsSettling(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors) {
    Record* record = Opened().Of(_board);
    return record && std::ranges::any_of(_connectors, [&](NTV2Channel _connector) {
               return _connector < NTV2_MAX_NUM_CHANNELS &&
                      InterruptsLeft(InterlockedCompareExchange64(&record->settling[_connector], 0, 0)) > 0;
           });
}

void CountSettlingInterrupt(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors) {
    Record* record = Opened().Of(_board);
    if (!record) return;
    const ULONG reader = 1UL << (_board.channel % NTV2_MAX_NUM_CHANNELS);
    for (const NTV2Channel connector : _connectors) {
        if (connector >= NTV2_MAX_NUM_CHANNELS) continue;
        LONG64& settling = record->settling[connector];
        // Another reader, or a new turn, may change it meanwhile. Any process of the desktop may write the memory, so a
        // count beyond a turn's is taken as a turn's.
        for (LONG64 seen = InterlockedCompareExchange64(&settling, 0, 0);;) {
            LONG left = std::min(InterruptsLeft(seen), kSettlingInterrupts);
            if (left <= 0) break;
            auto readers = static_cast<ULONG>(static_cast<ULONG64>(seen) >> 32);
            if ((readers & reader) != 0) {
                --left;
                readers = reader;
            } else {
                readers |= reader;
            }
            const LONG64 before = InterlockedCompareExchange64(&settling, Settling(left, readers), seen);
            if (before == seen) break;
            seen = before;
        }
    }
}

}  // namespace kx
