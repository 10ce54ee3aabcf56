// Measures the strength of one frequency in the first channel of the frames' audio, over windows of 50 ms that overlap
// by half. It draws no conclusion. It has no lock: its owner serialises every call.
#pragma once

#include "audio/audio_buffer.h"
#include "stats/average_calc.h"

namespace kx {

class MToneDetector {
public:
    // Adds one magnitude for each window that the frame completes: half the window's samples for a full-scale tone,
    // 1200 in 48 kHz audio. S_FALSE
    // when it completes none, E_NOINTERFACE for what is no frame, E_INVALIDARG for a frame without audio and for a
    // frequency outside 1 to 48000 Hz.
    HRESULT PutFrame(IUnknown* _frame, int _nToneDetect, MAverageCalc& _magnitudes);

private:
    MAudioBuffer2 m_audBuffer;
};

}  // namespace kx
