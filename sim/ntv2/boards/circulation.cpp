#include "boards/circulation.h"

#include <utility>

namespace ntv2sim {

TimecodeSlots NoTimecodes() {
    TimecodeSlots slots;  // not an empty list: NTV2_RP188's constructor is explicit
    return slots;
}

ChannelStatus Circulation::Status() const {
    ChannelStatus status = m_status;
    status.level = static_cast<ULWord>(Level());
    return status;
}

void Circulation::Init(const RingSetup& _setup) {
    m_status.state = NTV2_AUTOCIRCULATE_INIT;
    m_status.input = _setup.input;
    m_status.startFrame = _setup.startFrame;
    m_status.endFrame = _setup.endFrame;
    m_status.audioSystem = _setup.audioSystem;
    m_status.options = _setup.options;
    m_status.processed = 0;
    m_status.dropped = 0;
    m_hostPosition = 0;
    m_onAir = {};
}

bool Circulation::Start() {
    if (m_status.state != NTV2_AUTOCIRCULATE_INIT) return false;
    m_status.state = NTV2_AUTOCIRCULATE_STARTING;
    ++m_status.starts;
    return true;
}

void Circulation::Stop() {
    m_status.state = NTV2_AUTOCIRCULATE_DISABLED;
    ++m_generation;
    m_queue.clear();
    m_pending.reset();
    // The frame store goes on showing its last picture.
    m_onAir.ancillary = {};
    m_fresh = false;
}

bool Circulation::HasRoom() const {
    // Once started, the board itself uses one frame of the ring.
    return Level() < Frames() - (IsStarted() ? 1 : 0);
}

int Circulation::Put(RingFrame _frame) {
    if (_frame.audio.channels > 0) m_status.audioSamples += _frame.audio.samples.size() / _frame.audio.channels;
    m_queue.push_back(std::move(_frame));
    return NextFrameNumber();
}

int Circulation::Take(RingFrame& _frame) {
    _frame = std::move(m_queue.front());
    m_queue.pop_front();
    return NextFrameNumber();
}

void Circulation::Play() {
    m_fresh = m_pending.has_value();
    if (m_pending) {
        m_onAir = std::move(*m_pending);
        m_pending.reset();
    }
    if (m_queue.empty()) {
        CountDrops(1);
        return;
    }
    m_pending = std::move(m_queue.front());
    m_queue.pop_front();
    m_status.state = NTV2_AUTOCIRCULATE_RUNNING;
    ++m_status.processed;
}

void Circulation::Capture(RingFrame _beginning) {
    std::optional<RingFrame> complete = std::exchange(m_pending, std::move(_beginning));
    m_status.state = NTV2_AUTOCIRCULATE_RUNNING;
    if (!complete) return;
    if (HasRoom()) {
        m_queue.push_back(std::move(*complete));
        ++m_status.processed;
    } else {
        CountDrops(1);
    }
}

bool Circulation::WouldDrop() const {
    return m_status.state == NTV2_AUTOCIRCULATE_RUNNING && (IsInput() ? !HasRoom() : m_queue.empty());
}

void Circulation::CountDrops(ULWord _frames) {
    if (m_status.state == NTV2_AUTOCIRCULATE_RUNNING) m_status.dropped += _frames;
}

int Circulation::Level() const {
    return static_cast<int>(m_queue.size()) + (!IsInput() && m_pending ? 1 : 0);
}

int Circulation::NextFrameNumber() {
    return m_status.startFrame + std::exchange(m_hostPosition, (m_hostPosition + 1) % Frames());
}

}  // namespace ntv2sim
