// The modes of a whole board that every start sets. The caller holds its device's lock, or is the device's thread.
#pragma once

#include <functional>
#include <optional>

#include "aja/board_changes.h"
#include "aja/channel_locks.h"

namespace kx {

// Puts the board into OEM task mode, in which AJA's own services leave it alone, and relies on it in `_changes`. The
// last channel to let go of it, in any process, puts the former mode back. A channel relies on it from its start to
// its stop: no other channel's stop puts the former mode back in between, so nobody writes the mode again.
void RelyOnOemTaskMode(const BoardChannel& _board, BoardChanges& _changes);

// The channel count and rate of an audio system, which a capture and a playout share on a board that has fewer systems
// than channels: relied on in `_changes`. The first channel to use the system sets them, and the others take them as
// they are: a change would make the other's sound be read with the wrong number of channels. A board has no mode for
// some counts, and then takes all the channels that it has. Throws when it refuses both, or the rate, while nobody else
// uses the system, and E_ABORT when `_abort` is set while it waits for the record.
void ShareAudioFormat(const BoardChannel& _board, NTV2AudioSystem _system, ULWord _channels, NTV2AudioRate _rate,
                      BoardChanges& _changes, HANDLE _abort = nullptr);

// The stream of a board, taken under an application's code and given back when this goes: all that this process does
// with the stream goes through here. The board answers to the process, not to one of its channels, so the channels of
// one process share it: the first takes it and the last gives it back. The card must outlive it.
class StreamOwnership {
public:
    StreamOwnership(CNTV2Card& _card, const ChannelName& _board, ULWord _application);
    StreamOwnership(const StreamOwnership&) = delete;
    StreamOwnership& operator=(const StreamOwnership&) = delete;
    ~StreamOwnership();

    // False when another application has the stream.
    bool IsHeld() const noexcept { return m_held; }

    // For the stop of a channel that never takes the stream: gives back the one that this process holds, unless a
    // channel of this process holds it or `_othersHoldTheBoard`, since the board would take it from them too. Under
    // the lock of those that take it, so that none takes it in between and loses it.
    static void GiveBackUnlessHeld(CNTV2Card& _card, const ChannelName& _board, ULWord _application,
                                   const std::function<bool()>& _othersHoldTheBoard);

private:
    CNTV2Card& m_card;
    const std::wstring m_board;
    ULWord m_application;
    bool m_held;
};

// Gives the mode that the board is in afterwards: false for a board that has no multi-format mode.
bool ApplyMultiFormatMode(CNTV2Card& _card, NTV2DeviceID _model, bool _wanted);

// The multi-format mode that a start goes on in: the one that it wants, unless other channels, which hold the board's
// format or a channel of it (a capture takes its format only when a signal comes), run in the other mode. A format's
// lock is its number without the mode and a rate's with it, so a change of mode would give their locks another
// meaning, and without the mode every channel would take the last format set. A start that wants the mode goes on
// without it; empty when one that does not want it must not start, or when the board does not tell its mode. False
// for a board that has no multi-format mode.
std::optional<bool> MultiFormatModeForStart(const BoardChannel& _board, bool _wanted, const ChannelLocks& _own);

// In multi-format mode a board runs side by side only formats whose rates are of one family. A playout's stop below 4K
// leaves its ring running with the last picture, and with the rate that it no longer holds the lock for, also after
// another device has taken its channel. A start that holds the rate's lock knows that any ring of another family is
// such a one, and stops it first; the frame store still shows its picture.
void StopAbandonedRings(const BoardChannel& _board, NTV2VideoFormat _format, bool _multiformat,
                        const ChannelLocks& _own);

}  // namespace kx
