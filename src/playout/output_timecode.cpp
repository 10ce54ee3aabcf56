/*
 * Builds a fixed set of timecode slots from the plan's links, then writes each frame's timecode
 * into all of them and hands the set to the transfer. LTC connector slots join that set once
 * DriveLtc has run.
 */
#include "playout/output_timecode.h"

#include <algorithm>

#include "aja/format_maps.h"

#include <ntv2devicefeatures.h>
#include <ntv2utils.h>

namespace kx {

OutputTimecode::OutputTimecode(NTV2DeviceID _model, const OutputPlan& _plan, NTV2FrameRate _frameRate)
    : m_format(NTV2FrameRate2TimecodeFormat(_frameRate)) {
    const bool hasField2 = !NTV2_IS_PROGRESSIVE_STANDARD(GetNTV2StandardFromVideoFormat(_plan.format.video));
    for (const NTV2Channel link : _plan.AllLinks()) {
        m_slots.try_emplace(NTV2ChannelToTimecodeIndex(link));
        m_slots.try_emplace(NTV2ChannelToTimecodeIndex(link, true));
        // The second field has its own slot, so interlaced formats fill three per link and
        // progressive ones two.
        if (hasField2) m_slots.try_emplace(NTV2ChannelToTimecodeIndex(link, false, true));
    }
    m_ltcSlots.push_back(NTV2_TCINDEX_LTC1);
    if (NTV2DeviceGetNumLTCOutputs(_model) > 1) m_ltcSlots.push_back(NTV2_TCINDEX_LTC2);
}

void OutputTimecode::DriveLtc(AUTOCIRCULATE_TRANSFER& _transfer) {
    // try_emplace leaves existing slots alone, so repeated calls do no harm.
    for (const NTV2TCIndex slot : m_ltcSlots) m_slots.try_emplace(slot, m_last);
    _transfer.SetOutputTimeCodes(m_slots);
}

void OutputTimecode::Insert(const MTimecode& _timecode, AUTOCIRCULATE_TRANSFER& _transfer) {
    // Negative parts become 0, since the unsigned cast would make them huge.
    const auto field = [](int _value) { return static_cast<ULWord>(std::max(_value, 0)); };
    NTV2_RP188 registers;
    CRP188(field(_timecode.frames), field(_timecode.seconds), field(_timecode.minutes), field(_timecode.hours),
           m_format)
        .GetRP188Reg(registers);
    m_last = registers;
    for (auto& slot : m_slots) slot.second = m_last;
    _transfer.SetOutputTimeCodes(m_slots);
}

}  // namespace kx
