// Gives a transfer its frame's timecode. For the output thread.
#pragma once

#include <vector>

#include "playout/output_plan.h"

#include <ntv2rp188.h>

namespace kx {

class OutputTimecode {
public:
    OutputTimecode(NTV2DeviceID _model, const OutputPlan& _plan, NTV2FrameRate _frameRate);

    void Insert(const MTimecode& _timecode, AUTOCIRCULATE_TRANSFER& _transfer);

    // From now on the slots of the board's LTC connectors are filled too. The transfer takes the last timecode again,
    // for a picture that is sent again.
    void DriveLtc(AUTOCIRCULATE_TRANSFER& _transfer);

private:
    TimecodeFormat m_format;
    // The slots belong to the board, so a channel fills only those of its own outputs, and the LTC connectors.
    NTV2TimeCodes m_slots;
    NTV2_RP188 m_last;
    std::vector<NTV2TCIndex> m_ltcSlots;
};

}  // namespace kx
