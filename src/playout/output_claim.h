// All that a started playout channel holds of its board. Making one takes the locks and sets the board up, and
// destroying it gives back; both happen under the device's lock. A failed start throws, and has given back too.
#pragma once

#include "aja/board_changes.h"
#include "aja/board_modes.h"
#include "aja/channel_locks.h"
#include "aja/ip_config.h"
#include "playout/output_plan.h"
#include "playout/relay_watchdog.h"

namespace kx {

// Why a set-up failed, as the log numbers it. They are thrown like result codes, and no host gets them.
constexpr HRESULT kInitLockRefused = -1;
constexpr HRESULT kInitOtherFormat = -10;  // with "multiformat" off
constexpr HRESULT kInitNoFrameStore = -13;

class OutputClaim {
public:
    // Throws kChannelBusy, before the board is touched, when the plan needs a channel that is someone else's, or HDMI
    // as its line while that is another playout's.
    OutputClaim(const BoardChannel& _board, OutputPlan _plan, XMLParse::XMLNodeImpl& _props, const IpConfig& _ipConfig);
    ~OutputClaim();

    // The whole start has succeeded: what it set on the board stays, for the stop to deal with. Until then the claim's
    // end undoes it.
    void Keep() noexcept { m_changes.Keep(m_plan.layout == OutputPlan::Layout::Single); }

    const OutputPlan& Plan() const noexcept { return m_plan; }
    bool IsMultiformat() const noexcept { return m_multiformat; }
    const AudProps& AudioFormat() const noexcept { return m_audioFormat; }

    // For each frame that is sent.
    void KickWatchdog() const {
        if (m_watchdog) m_watchdog->Kick();
    }

    // Whether this playout has the board's LTC outputs, which carry the timecode of one playout at a time: the first
    // to ask has them until its stop. For the output thread, which does not wait for the board's shared record: while
    // another holds it, this answers false and the thread asks again later. Throws when the record cannot be had.
    bool TakeLtcOutputs(HANDLE _abort);

private:
    bool StillFeedsHdmi() const;
    bool OthersHoldTheBoard() const;
    void TakeChannels();
    void TakeHdmiOutput();
    [[noreturn]] void RefuseHdmi() const;
    bool IsOthersOutput(NTV2Channel _connector) const;
    bool UsesTheMixer(NTV2Channel _neighbour) const;
    void TakeFormat(bool _wantsMultiformat);
    std::optional<NTV2AudioSystem> TakeSound(NTV2AudioSystem _system);
    void StopAbandonedRingsOf(NTV2AudioSystem _system) const;
    void Init(XMLParse::XMLNodeImpl& _props);
    void InitRing();

    const BoardChannel& m_board;
    const OutputPlan m_plan;
    bool m_multiformat = false;
    AudProps m_audioFormat{};
    std::optional<NTV2AudioSystem> m_audioSystem;

    // Given back in reverse order: the locks last.
    ChannelLocks m_locks;
    CAutoObj<AJALocker> m_formatLock;
    // All that the start has taken of the board, in the order taken: what it changed, to be undone should it fail, and
    // the board-wide settings that it relies on.
    BoardChanges m_changes;
    std::optional<RelayWatchdog> m_watchdog;
    bool m_hasHdmiLine = false;
    // The thread's, which takes them as it runs, after the start.
    std::optional<SharedSetting> m_ltcOutputs;
};

}  // namespace kx
