/*
 * Simulates the ring buffer through which a board's sound goes out. Write copies sound in behind
 * the last write, and Play copies a frame's worth out from a position of its own, so nothing but
 * their paces keeps the two apart. Reset must come first, as it sizes the buffer: until then Write
 * keeps nothing and Play gives no samples.
 */
#include "boards/playback.h"

#include <algorithm>
#include <cstring>

#include "boards/timing.h"

namespace ntv2sim {
namespace {

// As AJA's driver reads them from its defines.
constexpr size_t kWrapAddress = 0x000FF000;
constexpr size_t kWrapAddressBig = kWrapAddress * 4;
constexpr size_t kSampleBytes = sizeof(int32_t);
// The driver's tolerance of 10 ms, in its units of 100 ns.
constexpr uint64_t kToleranceTicks = 100'000;
constexpr uint64_t kTicksPerMs = 10'000;

size_t SampleRate(NTV2AudioRate _rate) {
    switch (_rate) {
    case NTV2_AUDIO_96K: return 96'000;
    case NTV2_AUDIO_192K: return 192'000;
    default: return 48'000;
    }
}

}  // namespace

size_t AudioPlayback::WrapBytes(NTV2AudioBufferSize _size) {
    return _size == NTV2_AUDIO_BUFFER_BIG ? kWrapAddressBig : kWrapAddress;
}

void AudioPlayback::Reset(NTV2AudioBufferSize _size) {
    const size_t wrap = WrapBytes(_size);
    // A buffer of the right size keeps its old bytes; only a change of size silences it.
    if (m_memory.size() != wrap) m_memory.assign(wrap, 0);
    m_writeAt = 0;
    m_playing = false;
    m_playAt = 0;
    startNextFrame = false;
    stopNextFrame = false;
    dropsRequired = 0;
    dropsCompleted = 0;
}

size_t AudioPlayback::Write(std::span<const uint8_t> _sound) {
    if (m_memory.empty()) return 0;
    // One transfer settles one restart: with 2 required and 0 completed, this write and the next
    // both begin at 0.
    if (dropsRequired > dropsCompleted) {
        m_writeAt = 0;
        ++dropsCompleted;
    }
    const size_t at = m_writeAt;
    // With a wrap of 1,044,480 bytes, 1,000 bytes written at 1,044,000 split into 480 up to the
    // end and 520 at the start, and the next write begins at 520.
    const size_t before = std::min(_sound.size(), Wrap() - at);
    if (!_sound.empty()) {
        std::memcpy(&m_memory[at], _sound.data(), before);
        std::memcpy(m_memory.data(), _sound.data() + before, _sound.size() - before);
    }
    // Like the driver, ending exactly at the wrap goes on at the start.
    m_writeAt = at + _sound.size() < Wrap() ? at + _sound.size() : _sound.size() - before;
    return at;
}

void AudioPlayback::Start() {
    if (m_playing) return;
    m_playing = true;
    m_playAt = 0;
    m_framesPlayed = 0;
}

bool AudioPlayback::IsOffBy10Ms(size_t _played, size_t _expected, const AudioSystemState& _system) const {
    // Both are places on a ring, so the distance is the shorter way round.
    size_t delta = _expected > _played ? _expected - _played : _played - _expected;
    if (delta > Wrap() / 2) delta = Wrap() - delta;
    // 480 samples of 16 channels at 48 kHz are 30,720 bytes, which give 100,000 ticks and still
    // pass; one sample more gives 100,208 and is off.
    const uint64_t ticks = delta * kTicksPerMs / (SampleRate(_system.rate) / 1000) /
                           (static_cast<size_t>(_system.channels) * kSampleBytes);
    return ticks > kToleranceTicks;
}

Audio AudioPlayback::Play(const AudioSystemState& _system, NTV2VideoFormat _format) {
    Audio audio{_system.channels, _system.rate, {}};
    if (!m_playing || m_memory.empty()) return audio;
    const auto samples = static_cast<size_t>(SamplesInFrame(_format, _system.rate, m_framesPlayed++));
    audio.samples.resize(samples * static_cast<size_t>(_system.channels));
    const std::span bytes(reinterpret_cast<uint8_t*>(audio.samples.data()), audio.samples.size() * kSampleBytes);
    for (size_t done = 0; done < bytes.size();) {
        const size_t part = std::min(bytes.size() - done, Wrap() - m_playAt);
        std::memcpy(&bytes[done], &m_memory[m_playAt], part);
        done += part;
        m_playAt = (m_playAt + part) % Wrap();
    }
    return audio;
}

}  // namespace ntv2sim
