/*
 * Hands frames over one at a time under a single lock, which also guards the audio cutter. A put
 * waits for the place to empty, queues the frame's sound and wakes the takers; a take empties the
 * place, wakes the puts and cuts that frame's block. Closing wakes everyone.
 */
#include "playout/frame_slot.h"

#include "base/clock.h"

namespace kx {
namespace {

constexpr int64_t kLongestPutMs = 500;

}  // namespace

HRESULT FrameSlot::Put(PlayableFrame _frame) {
    const MClock waited;
    const std::lock_guard guard(m_lock);
    ++m_waitingPuts;
    while (m_frame && !m_closed) {
        // Counted from one clock started before the lock, so early wake-ups do not lengthen the
        // wait: after 200 ms, 300 are left.
        const int64_t leftMs = kLongestPutMs - waited.GetTime() / kTicksPerMs;
        if (leftMs <= 0) break;
        m_changed.Wait(m_lock, static_cast<DWORD>(leftMs));
    }
    --m_waitingPuts;
    if (m_closed) return E_ABORT;
    if (m_frame) return kTimeout;
    // Queued only once the place is won, so a put that times out adds no sound.
    m_audio.Queue(_frame.info);
    m_frame = std::move(_frame);
    m_changed.WakeAll();
    return S_OK;
}

std::optional<PlayableFrame> FrameSlot::Take() {
    const std::lock_guard guard(m_lock);
    while (!m_frame && !m_closed) m_changed.Wait(m_lock);
    return TakeLocked();
}

std::optional<PlayableFrame> FrameSlot::TryTake() {
    const std::lock_guard guard(m_lock);
    while (!m_frame && m_waitingPuts > 0 && !m_closed) m_changed.Wait(m_lock);
    return TakeLocked();
}

std::span<uint8_t> FrameSlot::Silence() {
    const std::lock_guard guard(m_lock);
    return m_audio.Silence();
}

void FrameSlot::StartSoundAgain(uint32_t _blocksSince) {
    const std::lock_guard guard(m_lock);
    m_audio.StartAgain(_blocksSince);
}

std::span<uint8_t> FrameSlot::CutSoundAgain() {
    const std::lock_guard guard(m_lock);
    return m_audio.CutAgain();
}

std::optional<PlayableFrame> FrameSlot::TakeLocked() {
    std::optional<PlayableFrame> taken = std::exchange(m_frame, std::nullopt);
    if (!taken) return taken;
    // Puts and takes wait on the same condition, so waking just one thread could pick the wrong
    // kind.
    m_changed.WakeAll();
    taken->audio = m_audio.Next();
    return taken;
}

int FrameSlot::WaitingPuts() const {
    const std::lock_guard guard(m_lock);
    return m_waitingPuts;
}

bool FrameSlot::Close() noexcept {
    // Declared first, so that the host's frame is released after the lock.
    std::optional<PlayableFrame> left;
    const std::lock_guard guard(m_lock);
    m_closed = true;
    left.swap(m_frame);
    m_changed.WakeAll();
    return left.has_value();
}

}  // namespace kx
