// Puts a board into the state that a plan describes, under the device's lock and with the plan's channels held.
// Each step throws when the board refuses what the picture or the sound depends on. What it sets is recorded in the
// changes, so that a start that fails part-way can undo it.
#pragma once

#include "aja/board_changes.h"
#include "aja/channel_locks.h"
#include "playout/output_plan.h"

namespace kx {

class OutputSetup {
public:
    OutputSetup(const BoardChannel& _board, const OutputPlan& _plan, XMLParse::XMLNodeImpl& _props,
                const ChannelLocks& _locks, bool _multiformat, BoardChanges& _changes);

    void SetUpVideo() const;
    // The audio system whose sound the output is to carry.
    NTV2AudioSystem AudioSystem() const;
    // Without a system the output carries no sound at all.
    void SetUpAudio(std::optional<NTV2AudioSystem> _system) const;
    // The HDMI output, where the plan shows the picture there, plays `_sound` with it.
    void SetUpRoutes(std::optional<NTV2AudioSystem> _sound) const;
    // The reference that the board is to follow; nothing where the settings leave it as it is.
    std::optional<NTV2ReferenceSource> Reference() const;

private:
    void ShowNothingOfTheFrameStore() const;
    void EnableFrameStores() const;
    void SetUpFrameStores() const;
    void ShowBlack() const;
    void SetUpLinks() const;
    void EndTimecodeBypass() const;
    void SwitchEmbedders() const;
    void ShowOnHdmi(const Route& _route, std::optional<NTV2AudioSystem> _sound) const;
    void ClearRouting() const;
    void SetUpMixer(NTV2Channel _background) const;
    void SetUp4KOutputs() const;
    void EndHdmiBypass() const;
    std::vector<NTV2Channel> OtherChannels() const;
    bool OthersShareTheTiming() const;
    bool AllHaveTheFormat() const;
    bool KeepsTheRunningTiming(int _horizontal, int _vertical) const;

    const BoardChannel& m_board;
    CNTV2Card& m_card;
    const OutputPlan& m_plan;
    XMLParse::XMLNodeImpl& m_props;
    const ChannelLocks& m_locks;
    const bool m_multiformat;
    BoardChanges& m_changes;
};

// Whether captions and cues go out. HDMI carries none.
bool OutputsVanc(const OutputPlan& _plan, XMLParse::XMLNodeImpl& _props);

}  // namespace kx
