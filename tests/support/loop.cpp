#include "support/loop.h"

#include <algorithm>
#include <stdexcept>

namespace kx::test {
namespace {

// At fractional rates the sample counts repeat after five frames.
constexpr int kCadenceFrames = 5;

void Require(bool _happened, const char* _what) {
    if (!_happened) throw std::runtime_error(std::string("In the loop, ") + _what);
}

void AppendFirstChannel(const Frame& _frame, std::vector<int32_t>& _sound) {
    const std::vector<int32_t> samples = AudioOf<int32_t>(_frame);
    const size_t channels = std::max(InfoOf(_frame).props.audio.channels, 1);
    for (size_t index = 0; index < samples.size(); index += channels) _sound.push_back(samples[index]);
}

// Silence, no caption pair but padding, and no cue.
bool CarriesNothingOfItsOwn(const Frame& _frame) {
    unsigned captionBytes = 0;
    BYTE* caption = nullptr;
    _frame->BlobGet(MakeText(L"C608").get(), &captionBytes, &caption);
    const std::span pairs(caption, caption ? captionBytes : 0);
    BSTR text = nullptr;
    _frame->StrGet(MakeText(L"SCTE-104").get(), &text);
    return Programme::IsSilent(*_frame) && std::ranges::all_of(pairs, [](BYTE _byte) { return _byte == 0x80; }) &&
           TakeText(text).empty();
}

}  // namespace

Loop::Loop(ntv2sim::Rig& _rig, const SimRuntime& _runtime, Playout _playout, ntv2sim::ChannelId _out, Capture _capture,
           ntv2sim::ChannelId _in, const VidProps& _format)
    : m_rig(_rig),
      m_runtime(_runtime),
      m_playout(std::move(_playout)),
      m_out(_out),
      m_capture(std::move(_capture)),
      m_in(_in),
      m_programme(_format),
      m_firstNumber((m_programme.FramesPerSecond() - 2) / kCadenceFrames * kCadenceFrames) {
    Play();
    m_capture.Set(L"capture_cc", L"true");
    m_capture.Set(L"capture_vanc", L"true");
    m_capture.Ask(_format);
    ThrowIfFailed(m_capture.Start());
    Collect();
}

void Loop::Run(std::span<Loop* const> _loops, int _frames) {
    for (int frame = 0; frame < _frames; ++frame) {
        for (Loop* loop : _loops) loop->Play();
        _loops.front()->m_rig.Step();
        for (Loop* loop : _loops) loop->Collect();
    }
}

void Loop::RunFieldByField(int _frames) {
    for (int frame = 0; frame < _frames; ++frame) {
        Require(m_rig.StepWhenWaiting(m_out), "the playout does not run");
        Collect();
        Play();
    }
}

std::string Loop::Findings() const {
    std::string findings = m_findings;
    if (m_received < m_played - kStepsOnTheWay) {
        findings += std::to_string(m_received) + " of " + std::to_string(m_played) + " frames arrived\n";
    }
    const auto different = std::ranges::mismatch(m_soundReceived, m_soundSent).in1;
    if (different != m_soundReceived.end()) {
        findings += "the sound breaks at sample " + std::to_string(different - m_soundReceived.begin()) + '\n';
    }
    return findings;
}

// In time: before the interrupt at which the output takes the frame, which the board then chooses at the next. The
// first goes to the board at once, the others at that interrupt, once the output is back in its wait. A field-by-field
// run puts each frame in the first field, after the board has chosen the last.
void Loop::Play() {
    const Frame frame = m_programme.MakeFrame(*m_runtime.Factory(), m_firstNumber + m_played++).Get();
    AppendFirstChannel(frame, m_soundSent);
    const uint64_t transfers = m_rig.Status(m_out).transfers;
    Require(m_playout.Put(frame.Get()) == S_OK, "a frame was not taken");
    Require(m_played > 1 || m_rig.WaitForTransfers(m_out, transfers + 1), "a frame did not reach the board");
    Require(m_rig.WaitUntilWaiting(m_out), "the playout does not run");
}

void Loop::Collect() {
    Require(m_rig.WaitUntilWaiting(m_in), "the capture does not run");
    while (const Frame frame = m_capture.Take()) Check(frame);
}

// An output shows black until its first frame. A host that puts each frame just in time gets the first picture once
// more, as it was and with nothing of its own, while the output makes room for one frame ahead.
void Loop::Check(const Frame& _frame) {
    const std::optional<int> number = Programme::NumberOf(*_frame);
    if (!number && m_received == 0) return;
    if (m_received == 1 && number == m_firstNumber && !std::exchange(m_repeatedFirst, true)) {
        if (!CarriesNothingOfItsOwn(_frame)) m_findings += "the first frame's repeat has sound, captions or a cue\n";
        return;
    }
    const int expected = m_firstNumber + m_received++;
    const char* damage = number == expected ? nullptr : "number";
    // The first frame's sound begins with the silent sample, not with the end of an earlier frame's.
    if (!damage && expected != m_firstNumber) damage = m_programme.FindDamage(*_frame, expected);
    if (damage) m_findings += "frame " + std::to_string(expected) + ": wrong " + damage + '\n';
    AppendFirstChannel(_frame, m_soundReceived);
}

}  // namespace kx::test
