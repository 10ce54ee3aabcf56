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

// Beyond the board's "about 10" frames, for a margin, in interrupts: an interlaced picture interrupts at each field,
// and the format that would tell which is the one that cannot be trusted yet.
constexpr LONG kSettlingInterrupts = 2 * 12;

// A new mapping is all zeros: nothing settles.
struct Record {
    LONG interruptsLeft[NTV2_MAX_NUM_CHANNELS];
};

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
        InterlockedExchange(&record->interruptsLeft[_connector], kSettlingInterrupts);
}

bool IsSettling(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors) {
    Record* record = Opened().Of(_board);
    return record && std::ranges::any_of(_connectors, [&](NTV2Channel _connector) {
               return _connector < NTV2_MAX_NUM_CHANNELS &&
                      InterlockedCompareExchange(&record->interruptsLeft[_connector], 0, 0) > 0;
           });
}

void CountSettlingInterrupt(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors) {
    Record* record = Opened().Of(_board);
    if (!record) return;
    for (const NTV2Channel connector : _connectors) {
        if (connector >= NTV2_MAX_NUM_CHANNELS) continue;
        LONG& left = record->interruptsLeft[connector];
        // Another reader, or a new turn, may change it meanwhile. Any process of the desktop may write the memory, so a
        // count beyond a turn's is taken as a turn's.
        for (LONG seen = InterlockedCompareExchange(&left, 0, 0); seen > 0;) {
            const LONG before = InterlockedCompareExchange(&left, std::min(seen, kSettlingInterrupts) - 1, seen);
            if (before == seen) break;
            seen = before;
        }
    }
}

}  // namespace kx
