#include "boards/circulation.h"

#include <algorithm>
#include <utility>

#include "boards/pixels.h"

namespace ntv2sim {
namespace {

// What a transfer reads from the frame that the board is writing the next one over: the rows written so far are the
// new frame's, the others still the old one's. Here the board is taken to be half-way down.
Picture Torn(const Picture& _new, const Picture& _old) {
    const Picture& known = _new ? _new : _old;
    if (!known) return {};
    const Shape shape = known->GetShape();
    return MakePicture(shape, [=](int _y, int _x, int _count, uint8_t* _out) {
        const Picture& from = _y < shape.height / 2 ? _new : _old;
        if (from && from->GetShape() == shape) return from->Read(_y, _x, _count, _out);
        const std::array<uint8_t, 4> black = shape.rgb ? std::array<uint8_t, 4>{0, 0, 0, kOpaque}
                                                       : std::array{kNoChroma, kBlackLuma, kNoChroma, kBlackLuma};
        const size_t bytes = shape.Bytes(_count);
        for (size_t at = 0; at < bytes; ++at) _out[at] = black[at % black.size()];
    });
}

}  // namespace

TimecodeSlots NoTimecodes() {
    TimecodeSlots slots;  // not an empty list: NTV2_RP188's constructor is explicit
    return slots;
}

ChannelStatus Circulation::Status() const {
    ChannelStatus status = m_status;
    status.level = static_cast<ULWord>(Level());
    return status;
}

void Circulation::Init(const RingSetup& _setup, NTV2AudioBufferSize _audioBuffer, AudioMemory _audioMemory) {
    m_status.state = NTV2_AUTOCIRCULATE_INIT;
    m_status.input = _setup.input;
    m_status.startFrame = _setup.startFrame;
    m_status.endFrame = _setup.endFrame;
    m_status.audioSystem = _setup.audioSystem;
    m_status.options = _setup.options;
    m_status.processed = 0;
    m_status.dropped = 0;
    m_levelWhenDisabled = 0;
    m_hostPosition = 0;
    m_pending.reset();
    m_onAir = {};
    m_onAirCounted = true;
    m_played = {};
    if (!_setup.input && NTV2_IS_VALID_AUDIO_SYSTEM(_setup.audioSystem)) {
        m_sound.Reset(_audioBuffer, std::move(_audioMemory));
    }
    m_slots.assign(_setup.input ? Frames() : 0, {});
    m_writing = m_packetsTo = m_nextWriting = m_nextPacketsTo = 0;
}

// As AJA's driver does, the start puts the start frame on air at once. Frames transferred before it fill the ring from
// that frame on; without them the board shows whatever the frame's memory holds, and transfers begin behind it.
bool Circulation::Start(Picture _startFrame) {
    if (m_status.state != NTV2_AUTOCIRCULATE_INIT) return false;
    m_status.state = NTV2_AUTOCIRCULATE_STARTING;
    ++m_status.starts;
    if (IsInput()) return true;
    if (!m_queue.empty()) {
        m_pending = std::move(m_queue.front());
        m_queue.pop_front();
    } else {
        RingFrame memory;
        memory.valid = false;
        memory.picture = std::move(_startFrame);
        m_pending = std::move(memory);
        m_hostPosition = 1;
    }
    return true;
}

void Circulation::Stop() {
    if (!IsStopped()) m_status.state = NTV2_AUTOCIRCULATE_STOPPING;
}

bool Circulation::Abort() {
    const bool playing =
        !IsInput() && IsStarted() && NTV2_IS_VALID_AUDIO_SYSTEM(m_status.audioSystem) && m_sound.IsPlaying();
    Disable();
    return playing;
}

// The driver disables the ring without writing the frame store's register: the frame that it chose last still goes on
// air. Playback and the inserter are stopped, and a frame being captured is not counted.
void Circulation::Disable() {
    m_levelWhenDisabled = Level();
    m_status.state = NTV2_AUTOCIRCULATE_DISABLED;
    ++m_generation;
    m_queue.clear();
    if (IsInput()) m_pending.reset();
    m_onAir.ancillary = {};
    m_fresh = false;
    m_sound.Stop();
    m_played = {};
}

void Circulation::ShowChosen() {
    m_fresh = false;
    if (!m_pending) return;
    m_onAir = std::move(*m_pending);
    m_pending.reset();
    m_onAir.ancillary = {};
    m_fresh = m_onAir.valid;
}

bool Circulation::HasRoom() const {
    // Once started, the board itself uses one frame of the ring.
    return Level() < Frames() - (IsStarted() ? 1 : 0);
}

int Circulation::Put(RingFrame _frame) {
    const bool hasSound = !IsInput() && NTV2_IS_VALID_AUDIO_SYSTEM(m_status.audioSystem);
    if (hasSound) _frame.soundAt = m_sound.Write(_frame.sound);
    if (_frame.audio.channels > 0) {
        const size_t samples = hasSound ? _frame.sound.size() / sizeof(int32_t) : _frame.audio.samples.size();
        m_status.audioSamples += samples / static_cast<size_t>(_frame.audio.channels);
    }
    const int number = NextFrameNumber();
    m_queue.push_back(std::move(_frame));
    return number;
}

int Circulation::Take(RingFrame& _frame, std::array<size_t, 2>& _packetBytes) {
    // The driver looks from the frame after the one being written on, and ends with that one itself. Finding none,
    // it moves the ring's first frame, whatever that holds.
    int taken = 0;
    for (int slot = After(m_writing), looked = 0; HoldsFrames() && looked < Frames(); slot = After(slot), ++looked) {
        if (m_slots[slot].valid > 0) {
            taken = slot;
            break;
        }
    }
    Slot& slot = m_slots[taken];
    _frame = slot.frame;
    _frame.ancillary = slot.packets;
    _packetBytes = slot.packetBytes;
    if (taken == m_writing && m_pending) {
        // Beside an overflow, or with no frame ready, the driver lets the host have the frame that is being written
        // over. It is torn, with the sound of the frame being written and the timecode of the one that it writes
        // over; once complete, the frame counts again and is given whole.
        _frame.picture = Torn(m_pending->picture, slot.frame.picture);
        _frame.audio = m_pending->audio;
    }
    slot.valid = 0;
    return m_status.startFrame + taken;
}

// What the driver's interrupt does for an output: the frame that the last interrupt chose goes on air, is counted as
// played, and the next one is chosen when the host has sent it; otherwise the frame on air stays.
void Circulation::Play(const PlayContext& _context) {
    if (IsStopping()) {
        Disable();
        ShowChosen();
        return;
    }
    if (m_pending) {
        m_onAir = std::move(*m_pending);
        m_pending.reset();
        m_onAirCounted = !m_onAir.valid;
    }
    m_fresh = !std::exchange(m_onAirCounted, true);
    const bool starting = m_status.state == NTV2_AUTOCIRCULATE_STARTING;
    const bool advanced = !m_queue.empty();
    if (advanced) {
        m_pending = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_status.processed;
    } else {
        CountDrops(1);
    }
    if (_context.audio != nullptr) PlaySound(_context, starting && m_fresh, advanced);
    if (advanced) m_status.state = NTV2_AUTOCIRCULATE_RUNNING;
}

// The driver starts playback with the first frame when that frame was transferred before the start. Otherwise it
// asks for two restarts, so that the next two transfers write their sound at the start of the buffer, and starts
// playback when a frame whose sound begins there goes on air; so it does whenever the sound that plays is more than
// 10 ms from where the frame on air has its own, and when the ring runs dry.
void Circulation::PlaySound(const PlayContext& _context, bool _firstValid, bool _advanced) {
    AudioPlayback& sound = m_sound;
    if (sound.startNextFrame) sound.Start();
    if (sound.stopNextFrame) sound.Stop();
    sound.startNextFrame = sound.stopNextFrame = false;
    const size_t position = sound.Position();
    const bool atStart = m_onAir.soundAt == 0;

    if (m_status.state == NTV2_AUTOCIRCULATE_STARTING) {
        if (_advanced && _firstValid) {
            sound.Start();
        } else if (_advanced) {
            sound.dropsRequired = 2;
        }
    } else if (!_advanced) {
        if (!sound.IsPlaying() && atStart && sound.dropsRequired == sound.dropsCompleted) sound.Start();
        if (sound.IsPlaying()) {
            sound.stopNextFrame = true;
            ++sound.dropsRequired;
        } else if (atStart && sound.dropsRequired == sound.dropsCompleted) {
            ++sound.dropsRequired;
        }
    } else {
        if (!sound.IsPlaying() && atStart && sound.dropsRequired == sound.dropsCompleted) sound.Start();
        if (!sound.IsPlaying()) {
            sound.startNextFrame = atStart && sound.dropsRequired >= sound.dropsCompleted;
        } else if (sound.IsOffBy10Ms(position, m_onAir.soundAt, *_context.audio)) {
            sound.stopNextFrame = true;
            ++sound.dropsRequired;
        }
    }
    m_played = sound.Play(*_context.audio, _context.format);
}

// As AJA's driver does at each frame's beginning: the frame that has ended is kept where it was written, and the next
// frame's slot is chosen. The packets go to the slot after the present one even when that is not free; the picture
// then goes on over the present one, and the frame written there now is lost and counted as dropped at once.
void Circulation::Capture(RingFrame _beginning) {
    if (IsStopping()) {
        Disable();
        return;
    }
    if (m_status.state == NTV2_AUTOCIRCULATE_STARTING) {
        // The start set the ring's first frame for the frame that begins now.
        m_writing = m_packetsTo = 0;
        m_nextWriting = m_nextPacketsTo = After(0);
        m_status.state = NTV2_AUTOCIRCULATE_RUNNING;
    } else {
        if (m_pending) Complete(std::move(*m_pending));
        m_writing = m_nextWriting;
        m_packetsTo = m_nextPacketsTo;
        ChooseNextSlot();
    }
    m_pending = std::move(_beginning);
}

void Circulation::Complete(RingFrame _frame) {
    Slot& slot = m_slots[m_writing];
    slot.valid = std::max(slot.valid, 1);
    for (size_t field = 0; field < _frame.ancillary.size(); ++field) {
        slot.packetBytes[field] = _frame.ancillary[field].size();
    }
    m_slots[m_packetsTo].packets = std::move(_frame.ancillary);
    slot.frame = std::move(_frame);
}

void Circulation::ChooseNextSlot() {
    const int next = After(m_writing);
    m_nextPacketsTo = next;
    if (m_slots[next].valid == 0) {
        m_nextWriting = next;
        ++m_status.processed;
        return;
    }
    m_nextWriting = m_writing;
    // Counted in the level, so that the host is told of the frame that will come after the gap.
    ++m_slots[m_writing].valid;
    CountDrops(1);
}

bool Circulation::WouldDrop() const {
    if (m_status.state != NTV2_AUTOCIRCULATE_RUNNING) return false;
    if (!IsInput()) return m_queue.empty();
    const int next = After(m_nextWriting);
    return m_slots[next].valid > 0 || next == m_writing;
}

void Circulation::Overwrite(int _slot, const Picture& _picture) {
    if (_slot < 0 || _slot >= std::ssize(m_slots)) return;
    m_slots[_slot].frame.picture = _picture;
    if (_slot == m_writing && m_pending) m_pending->picture = _picture;
}

int Circulation::PresentFrame() const {
    if (IsInput()) return m_status.startFrame + m_nextWriting;
    // The start chose the ring's first frame, and each frame counted as processed the next.
    return m_status.startFrame + static_cast<int>(m_status.processed % static_cast<ULWord>(Frames()));
}

void Circulation::CountDrops(ULWord _frames) {
    if (m_status.state == NTV2_AUTOCIRCULATE_RUNNING) m_status.dropped += _frames;
}

int Circulation::Level() const {
    if (IsInput()) return InputLevel();
    if (IsStopped()) return m_levelWhenDisabled;
    return static_cast<int>(m_queue.size()) + (m_pending && m_pending->valid ? 1 : 0);
}

// The driver counts back from the frame being written on to the first one that the host has fetched.
int Circulation::InputLevel() const {
    if (!HoldsFrames()) return 0;
    int level = m_slots[m_writing].valid > 0 ? 1 : 0;
    for (int slot = Before(m_writing), looked = 1; looked < Frames() && m_slots[slot].valid > 0;
         slot = Before(slot), ++looked) {
        ++level;
    }
    return level;
}

int Circulation::NextFrameNumber() {
    return m_status.startFrame + std::exchange(m_hostPosition, (m_hostPosition + 1) % Frames());
}

}  // namespace ntv2sim
