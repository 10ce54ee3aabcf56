// What belongs to a whole board, or to a pair of its channels, rather than to one channel. Several started channels,
// of any process on the desktop, may rely on such a setting at once: the first of them saves the board's value, and the
// last to let go puts it back unless one of them was told to leave the board's value. Who relies on what is kept in a
// record that all processes share, under a mutex of the board. An entry counts while its process lives and its channel
// is locked, so a process that dies leaves no user behind. The caller holds the channel that it names, and its device's
// lock or the device's thread; a thread passes its stop event, which ends a wait for the mutex.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "aja/board_changes.h"
#include "aja/board_channel.h"
#include "base/handle.h"

namespace kx {

// The record's layout does not follow the SDK's numbers, which a new SDK could change.
constexpr int kRecordedAudioSystems = 8;
static_assert(NTV2_AUDIOSYSTEM_INVALID <= kRecordedAudioSystems);

// Those whose users may want different values keep the value of the first while it runs; the others are written by
// every start, all of whose users want one value.
enum class BoardSetting {
    TaskMode,         // every start of either class relies on OEM tasks
    Watchdog12,       // the watchdog of the relays of SDI 1 and 2
    Watchdog34,       // and of SDI 3 and 4
    WatchdogTimeout,  // one for both pairs; the first's stays
    HdmiRasterMode,   // of the one HDMI output
    Reference,        // that every output follows; the first's stays
    HdmiPicture,      // what the HDMI output shows, for a playout whose line is HDMI; the first's stays
    LtcOutputs,       // the playout whose timecode the LTC connectors carry; no value of the board's
    AudioChannels,    // of each audio system, one after the other from here; the first's stays
    AudioRate = AudioChannels + kRecordedAudioSystems,  // likewise
    // The playout whose sound each audio system plays, one after the other from here; no value of the board's. An
    // output never carries the sound of another channel.
    AudioOutput = AudioRate + kRecordedAudioSystems,
    // The network of an IP board, which every channel that runs on it uses; no value of the board's, and the first's
    // stays.
    Network = AudioOutput + kRecordedAudioSystems,
    Count,
};

constexpr BoardSetting operator+(BoardSetting _first, NTV2AudioSystem _system) noexcept {
    return static_cast<BoardSetting>(static_cast<int>(_first) + static_cast<int>(_system));
}

// One channel's reliance on a board's setting, from its start to its stop.
class SharedSetting {
public:
    // Saves the board's value unless another channel relies on the setting already, and writes `_wanted`, except where
    // the running channel's value stays. Throws only when the shared record cannot be had. A value that the board does
    // not tell is not saved, and so not put back. E_ABORT when `_abort` is set while it waits for the record.
    template <class Value>
    SharedSetting(const BoardChannel& _board, BoardSetting _setting, const Setting<Value>& _access, Value _wanted,
                  HANDLE _abort = nullptr)
        : SharedSetting(_board, _setting, Erased(_board.card, _access), static_cast<ULWord>(_wanted), _abort) {}
    // Only relies on the setting, for something that one channel at a time may have.
    SharedSetting(const BoardChannel& _board, BoardSetting _setting, HANDLE _abort = nullptr)
        : SharedSetting(_board, _setting, Access{[] { return std::optional<ULWord>(); }, [](ULWord) { return true; }},
                        0, _abort) {}
    SharedSetting(const SharedSetting&) = delete;
    SharedSetting& operator=(const SharedSetting&) = delete;
    // Puts the saved value back when no other channel relies on the setting any more, unless told to leave it.
    ~SharedSetting();

    // Whether the board has the wanted value.
    bool IsApplied() const noexcept { return m_applied; }
    // Whether another channel relied on the setting when this one came.
    bool IsShared() const noexcept { return m_shared; }
    // Its release then leaves the board's value as it is, and forgets the saved one, so that no user after it puts
    // that back either.
    void LeaveOnRelease() noexcept { m_leaves = true; }

    // Makes `_change` under the record's mutex unless a channel other than `_board`'s relies on the setting; whether it
    // did. Throws when the shared record cannot be had, E_ABORT when `_abort` is set first, and what `_change` throws.
    static bool UnlessReliedOn(const BoardChannel& _board, BoardSetting _setting, const std::function<void()>& _change,
                               HANDLE _abort = nullptr);

private:
    // The setting as the shared record keeps it, a number.
    struct Access {
        std::function<std::optional<ULWord>()> read;
        std::function<bool(ULWord)> write;
    };

    template <class Value>
    static Access Erased(CNTV2Card& _card, const Setting<Value>& _setting) {
        return {[&_card, read = _setting.read]() -> std::optional<ULWord> {
                    Value value{};
                    return read(_card, value) ? std::optional(static_cast<ULWord>(value)) : std::nullopt;
                },
                [&_card, write = _setting.write](ULWord _value) { return write(_card, static_cast<Value>(_value)); }};
    }

    SharedSetting(const BoardChannel& _board, BoardSetting _setting, Access _access, ULWord _wanted, HANDLE _abort);

    struct Record;
    struct View {
        void operator()(Record* _record) const noexcept;
    };
    // The record of `_board`'s board, made when no process has it yet.
    static std::pair<CSmartHandle, std::unique_ptr<Record, View>> OpenRecord(const BoardChannel& _board);
    // Whether a channel other than `_board`'s relies on the setting. Under the mutex; forgets the entries of those that
    // are gone.
    static bool OthersRely(Record& _record, size_t _setting, const BoardChannel& _board);

    const BoardChannel& m_board;
    const size_t m_setting;
    const Access m_access;
    const std::wstring m_mutexName;
    CSmartHandle m_mapping;
    std::unique_ptr<Record, View> m_record;
    bool m_applied = false;
    bool m_shared = false;
    bool m_leaves = false;
};

}  // namespace kx
