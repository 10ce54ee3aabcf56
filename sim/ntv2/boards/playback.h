// The output side of one ring's audio system, as AJA's driver drives it: each transfer writes its sound where the last
// one's ended, and the board plays the buffer from its start once playback is started, at the audio clock's pace,
// whether or not the sound it finds there is that of the picture on air. Used under the rig's lock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ntv2sim/board_state.h"
#include "ntv2sim/frame.h"

namespace ntv2sim {

class AudioPlayback {
public:
    // The bytes of a system's buffer that output uses before it wraps round.
    static size_t WrapBytes(NTV2AudioBufferSize _size);

    // As the ring's set-up leaves it: stopped, with the next sound to be written at the start.
    void Reset(NTV2AudioBufferSize _size);

    // Gives the address at which the sound was written. After a restart is asked for, the next transfers write at the
    // start of the buffer, one for each restart.
    size_t Write(std::span<const uint8_t> _sound);

    bool IsPlaying() const { return m_playing; }
    void Start();
    void Stop() { m_playing = false; }
    // Where the board plays now, to a whole sample of the system's channels. Stopped playback is held at the start.
    size_t Position() const { return m_playing ? m_playAt : 0; }
    // Whether sound written at _expected is heard more than the driver's tolerance away from _played.
    bool IsOffBy10Ms(size_t _played, size_t _expected, const AudioSystemState& _system) const;

    // The sound of one frame's time: what the buffer holds from the position on, or nothing while stopped.
    Audio Play(const AudioSystemState& _system, NTV2VideoFormat _format);

    // The driver's flags and counters, which its interrupt and transfer paths act on.
    bool startNextFrame = false;
    bool stopNextFrame = false;
    ULWord dropsRequired = 0;
    ULWord dropsCompleted = 0;

private:
    size_t Wrap() const { return m_memory.size(); }

    std::vector<uint8_t> m_memory;
    size_t m_writeAt = 0;
    bool m_playing = false;
    size_t m_playAt = 0;
    uint64_t m_framesPlayed = 0;  // since the start, for the cadence of fractional rates
};

}  // namespace ntv2sim
