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

#include "aja/board_channel.h"
#include "base/handle.h"

#include <ntv2card.h>

namespace kx {

// A board setting: how to read it and how to write it. Both answer false when the board refuses.
template <class Value>
struct Setting {
    std::function<bool(CNTV2Card&, Value&)> read;
    std::function<bool(CNTV2Card&, Value)> write;
};

// The record's layout does not follow the SDK's numbers, which a new SDK could change.
constexpr int kRecordedAudioSystems = 8;
static_assert(NTV2_AUDIOSYSTEM_INVALID <= kRecordedAudioSystems);

// The record's entries, in its order. How each is shared is in kBoardSettingRules.
enum class BoardSetting {
    TaskMode,         // every start of either class relies on OEM tasks
    Watchdog12,       // the watchdog of the relays of SDI 1 and 2
    Watchdog34,       // and of SDI 3 and 4
    WatchdogTimeout,  // one for both pairs
    HdmiRasterMode,   // of the one HDMI output
    Reference,        // that every output follows
    HdmiLine,         // the HDMI output as the line of one playout: its holder, and the route that it shows
    LtcOutputs,       // the playout whose timecode the LTC connectors carry; no value of the board's
    AudioChannels,    // of each audio system, one after the other from here
    AudioRate = AudioChannels + kRecordedAudioSystems,  // likewise
    // The playout whose sound each audio system plays, one after the other from here; no value of the board's. An
    // output never carries the sound of another channel.
    AudioSystemPlayout = AudioRate + kRecordedAudioSystems,
    // The network of an IP board, which every channel that runs on it uses; no value of the board's.
    Network = AudioSystemPlayout + kRecordedAudioSystems,
    Count,
};

constexpr BoardSetting operator+(BoardSetting _first, NTV2AudioSystem _system) noexcept {
    return static_cast<BoardSetting>(static_cast<int>(_first) + static_cast<int>(_system));
}

// What a setting is while several started channels rely on it.
enum class WhileShared {
    OneValue,    // all of them want one value, which every start writes
    FirstStays,  // the first's value stays while it runs: a later start goes on with it and logs a warning
    OneHolder,   // one channel at a time has it: a later start is refused, or does without
    LastWins,    // a later start writes its own value; one that fails puts back the value it found
};

// What the last user's stop does with the value of a start that succeeded. A failed start always puts back what it
// found.
enum class AfterStop {
    PutBack,       // the value that the first user found
    Leave,         // the board's value stays, and no later user puts the saved one back
    LeaveBelow4K,  // stays after a start below 4K, and is put back after one of 4K or more
};

struct BoardSettingRule {
    BoardSetting first;  // and those after it, up to the next row
    WhileShared whileShared;
    AfterStop afterStop;
    bool boardValue;  // whether the entry saves a value of the board's, or only tells who relies on it
};

constexpr BoardSettingRule kBoardSettingRules[] = {
    {BoardSetting::TaskMode, WhileShared::OneValue, AfterStop::PutBack, true},
    {BoardSetting::Watchdog12, WhileShared::OneValue, AfterStop::PutBack, true},
    {BoardSetting::Watchdog34, WhileShared::OneValue, AfterStop::PutBack, true},
    {BoardSetting::WatchdogTimeout, WhileShared::FirstStays, AfterStop::PutBack, true},
    // A playout on HDMI below 4K leaves its picture in the mode of HD and SD; a 4K one puts the mode back. The playout
    // whose line HDMI is sets its mode also beside a 4K output, which has no HDMI picture while it plays.
    {BoardSetting::HdmiRasterMode, WhileShared::LastWins, AfterStop::LeaveBelow4K, true},
    {BoardSetting::Reference, WhileShared::FirstStays, AfterStop::PutBack, true},
    // The HDMI output goes on showing the picture of the playout whose line it was, as an SDI output does. While nobody
    // has it, it shows the picture of the playout on one link that started last, with that playout's sound.
    {BoardSetting::HdmiLine, WhileShared::OneHolder, AfterStop::Leave, true},
    {BoardSetting::LtcOutputs, WhileShared::OneHolder, AfterStop::PutBack, false},
    // A change would make the sound of the others be read with another number of channels, or at another rate.
    {BoardSetting::AudioChannels, WhileShared::FirstStays, AfterStop::Leave, true},
    {BoardSetting::AudioRate, WhileShared::FirstStays, AfterStop::Leave, true},
    // Another playout on the system goes out without sound.
    {BoardSetting::AudioSystemPlayout, WhileShared::OneHolder, AfterStop::PutBack, false},
    // Only a failed start gives back what it changed of the network.
    {BoardSetting::Network, WhileShared::FirstStays, AfterStop::Leave, false},
};

constexpr const BoardSettingRule& RuleOf(BoardSetting _setting) noexcept {
    const BoardSettingRule* rule = &kBoardSettingRules[0];
    for (const BoardSettingRule& row : kBoardSettingRules) {
        if (row.first <= _setting) rule = &row;
    }
    return *rule;
}

static_assert(RuleOf(BoardSetting::AudioChannels + NTV2_AUDIOSYSTEM_8).afterStop == AfterStop::Leave);
static_assert(RuleOf(BoardSetting::AudioSystemPlayout + NTV2_AUDIOSYSTEM_8).whileShared == WhileShared::OneHolder);
static_assert(RuleOf(BoardSetting::Network).whileShared == WhileShared::FirstStays);

// Whether a process that relies on a setting lives, judged from opening it for SYNCHRONIZE: `_opened`, or `_openError`
// when that failed. Its entries count while it lives.
bool LivesAsOpened(HANDLE _opened, DWORD _openError) noexcept;

// One channel's reliance on a board's setting, from its start to its stop.
class SharedSetting {
public:
    // Saves the board's value unless another channel relies on the setting already, and writes `_wanted`, except where
    // the running channel's value stays. Throws only when the shared record cannot be had, and kChannelBusy when
    // another process keeps its mutex for longer than a start waits. A value that the board does not tell is not saved,
    // and so not put back. E_ABORT when `_abort` is set while it waits for the record.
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
    // The start has succeeded: where the setting's rule says so, its release then leaves the board's value as it is,
    // and forgets the saved one, so that no user after it puts that back either.
    void Keep(bool _below4K) noexcept {
        const AfterStop rule = RuleOf(static_cast<BoardSetting>(m_setting)).afterStop;
        m_leaves = rule == AfterStop::Leave || (rule == AfterStop::LeaveBelow4K && _below4K);
        m_replaced.reset();
    }

    // Makes `_change` under the record's mutex unless a channel other than `_board`'s relies on the setting; whether it
    // did. Throws as the constructor does, and what `_change` throws.
    static bool UnlessReliedOn(const BoardChannel& _board, BoardSetting _setting, const std::function<void()>& _change,
                               HANDLE _abort = nullptr);
    // The same without waiting, for a running channel's thread that asks again later: false also while another holds
    // the record's mutex.
    static bool UnlessHeldOrReliedOn(const BoardChannel& _board, BoardSetting _setting,
                                     const std::function<void()>& _change);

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
    // The value saved for the setting, which is then forgotten; empty when it is none of the setting's values, which is
    // logged. Under the mutex.
    static std::optional<ULWord> TakeSaved(Record& _record, size_t _setting, const BoardChannel& _board);

    const BoardChannel& m_board;
    const size_t m_setting;
    const Access m_access;
    const std::wstring m_mutexName;
    CSmartHandle m_mapping;
    std::unique_ptr<Record, View> m_record;
    bool m_applied = false;
    bool m_shared = false;
    bool m_leaves = false;
    // Where a later start's value wins: what this start wrote over while others relied on the setting, until it has
    // succeeded.
    std::optional<ULWord> m_replaced;
};

}  // namespace kx
