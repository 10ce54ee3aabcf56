/*
 * Sets the modes that belong to a whole board, so that a start does not break channels already
 * running, in this process or another. Task mode and audio format go through the shared record
 * behind BoardChanges, while the board's stream is counted per process in a map under one lock.
 * For multi-format mode, MultiFormatModeForStart only decides and ApplyMultiFormatMode writes.
 */
#include "aja/board_modes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "aja/board_call.h"
#include "aja/locker.h"
#include "base/format.h"
#include "base/lock.h"
#include "base/never_destroyed.h"
#include "com/error.h"

#include <ntv2devicefeatures.h>
#include <ntv2utils.h>

namespace kx {

void RelyOnOemTaskMode(const BoardChannel& _board, BoardChanges& _changes) {
    _changes.Share(_board, BoardSetting::TaskMode, TaskMode(), NTV2_OEM_TASKS);
}

namespace {

// Wraps the write so that a refused count is followed by a try with all channels: 6 refused on a
// board with 16 ends as 16. Both count as success, so the real count has to be read back, as
// AudioFormatOf does.
Setting<ULWord> AudioChannelsOrAll(NTV2AudioSystem _system, ULWord _all) {
    Setting<ULWord> setting = AudioChannelsOf(_system);
    // The capture copies the former write before the assignment replaces it, so the new function
    // does not call itself.
    setting.write = [write = setting.write, _all](CNTV2Card& _card, ULWord _count) {
        return write(_card, _count) || write(_card, _all);
    };
    return setting;
}

}  // namespace

void ShareAudioFormat(const BoardChannel& _board, NTV2AudioSystem _system, ULWord _channels, NTV2AudioRate _rate,
                      BoardChanges& _changes, HANDLE _abort) {
    const ULWord all = static_cast<ULWord>(NTV2DeviceGetMaxAudioChannels(_board.model));
    const SharedSetting& channels = _changes.Share(_board, BoardSetting::AudioChannels + _system,
                                                   AudioChannelsOrAll(_system, all), _channels, _abort);
    const SharedSetting& rate =
        _changes.Share(_board, BoardSetting::AudioRate + _system, AudioRateOf(_system), _rate, _abort);
    for (const SharedSetting* setting : {&channels, &rate}) {
        // A value that was not applied is accepted while others share the system, because theirs
        // stays in force.
        if (!setting->IsApplied() && !setting->IsShared()) Throw(E_FAIL);
    }
}

namespace {

// The channels of this process that hold each board's stream, by board.
struct StreamHolders {
    CriticalSection lock;
    // Outside the lock an entry stands for at least one holder, so finding a board here means that
    // this process has its stream.
    std::map<std::wstring, int> counts;
};

StreamHolders& Holders() {
    static const NeverDestroyed<StreamHolders> holders;
    return *holders;
}

// Leaves out the channel, so that all channels of one board share a count; the index tells boards
// with the same identifier apart.
std::wstring BoardKey(const ChannelName& _board) {
    return Format(L"%ws-%u", _board.boardIdentifier.c_str(), _board.boardIndex);
}

}  // namespace

StreamOwnership::StreamOwnership(CNTV2Card& _card, const ChannelName& _board, ULWord _application)
    : m_card(_card), m_board(BoardKey(_board)), m_application(_application), m_held(false) {
    const std::lock_guard guard(Holders().lock);
    auto [holder, isNew] = Holders().counts.try_emplace(m_board, 0);
    // Only the first holder asks the board. The lock is kept during the call, so a second channel
    // cannot count on a stream that is then refused.
    m_held = !isNew || m_card.AcquireStreamForApplication(_application, static_cast<int32_t>(GetCurrentProcessId()));
    if (m_held) {
        ++holder->second;
    } else {
        // A refused stream must leave no entry, or the next channel would take it as held.
        Holders().counts.erase(holder);
    }
}

StreamOwnership::~StreamOwnership() {
    if (!m_held) return;
    const std::lock_guard guard(Holders().lock);
    const auto holder = Holders().counts.find(m_board);
    // With three holders the count goes 3, 2, 1 without a board call, and the last one releases.
    // That uses the last holder's application code, while the first holder's took the stream, so
    // channels of one board must pass the same code.
    if (holder == Holders().counts.end() || --holder->second > 0) return;
    Holders().counts.erase(holder);
    const auto process = static_cast<int32_t>(GetCurrentProcessId());
    ComBoundary([&] { KX_BOARD_TRY(m_card.ReleaseStreamForApplication(m_application, process)); });
}

void StreamOwnership::GiveBackUnlessHeld(CNTV2Card& _card, const ChannelName& _board, ULWord _application,
                                         const std::function<bool()>& _othersHoldTheBoard) {
    const std::lock_guard guard(Holders().lock);
    if (Holders().counts.contains(BoardKey(_board)) || _othersHoldTheBoard()) return;
    _card.ReleaseStreamForApplication(_application, static_cast<int32_t>(GetCurrentProcessId()));
}

std::optional<bool> MultiFormatModeForStart(const BoardChannel& _board, bool _wanted, const ChannelLocks& _own) {
    if (!NTV2DeviceCanDoMultiFormat(_board.model)) return false;
    const std::vector<NTV2Channel> all = ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(_board.model));
    const bool othersRun =
        AJALocker::IsFormatLocked(_board.name.boardIdentifier, NTV2_FORMAT_UNKNOWN, false) != FormatLock::Free ||
        std::ranges::any_of(all, [&](NTV2Channel _channel) { return _own.IsSomeoneElses(_channel); });
    if (!othersRun) return _wanted;
    bool mode = _wanted;
    if (!KX_BOARD_TRY(_board.card.GetMultiFormatMode(mode))) return std::nullopt;
    if (mode == _wanted) return _wanted;
    // The modes differ here, so a board in multi-format mode means that this start did not want
    // it.
    if (mode) {
        KX_LOG(kLogError, L"(%ws) - other channels play in multi-format mode", _board.name.deviceName.c_str());
        return std::nullopt;
    }
    KX_LOG(kLogWarning, L"(%ws) - other channels play without multi-format mode, and so does this one",
           _board.name.deviceName.c_str());
    return false;
}

bool ApplyMultiFormatMode(CNTV2Card& _card, NTV2DeviceID _model, bool _wanted) {
    if (!NTV2DeviceCanDoMultiFormat(_model)) return false;
    // Starts from the opposite of what is wanted, so that a read that leaves it untouched leads to
    // a write rather than to a false match.
    bool mode = !_wanted;
    _card.GetMultiFormatMode(mode);
    KX_LOG(kLogTrace, L"GetMultiFormatMode:%d", mode);
    if (mode == _wanted) return mode;

    // An accepted write counts as the new mode unless the read after it says otherwise; after a
    // refused one the former value stands.
    if (_card.SetMultiFormatMode(_wanted)) mode = _wanted;
    _card.GetMultiFormatMode(mode);
    KX_LOG(kLogTrace, L"SetMultiFormatMode->GetMultiFormatMode:%d", mode);
    return mode;
}

void StopAbandonedRings(const BoardChannel& _board, NTV2VideoFormat _format, bool _multiformat,
                        const ChannelLocks& _own) {
    if (!_multiformat) return;
    for (const NTV2Channel channel : ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(_board.model))) {
        // Another that runs at a rate of another family would hold that family's lock, which the caller holds instead.
        // So the ring was left by a stop, also on a channel that a capture waiting for its signal holds now.
        if (_own.Holds(channel)) continue;
        AUTOCIRCULATE_STATUS status;
        NTV2VideoFormat running = NTV2_FORMAT_UNKNOWN;
        // A ring is stopped only when its status and format can both be read and the rates do not
        // fit. For a start at 59.94, a ring at 50 is stopped and one at 29.97 goes on.
        if (!_board.card.AutoCirculateGetStatus(channel, status) || status.IsStopped() ||
            !_board.card.GetVideoFormat(running, channel) || IsMultiFormatCompatible(running, _format)) {
            continue;
        }
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - an abandoned ring of format %d stops", _board.name.deviceName.c_str(),
               channel, running);
        // False asks for an ordinary stop instead of an abort.
        KX_BOARD_TRY(_board.card.AutoCirculateStop(channel, false));
    }
}

}  // namespace kx
