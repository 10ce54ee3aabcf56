#include "playout/player.h"

#include <algorithm>

#include "com/bstr.h"

namespace kx::test {

Player::Player(ntv2sim::Rig& _rig, int _device, const Settings& _settings, int _store)
    : m_rig(_rig), m_store(GetNTV2ChannelForIndex(_store < 0 ? _device : _store)) {
    EXPECT_EQ(m_object->DeviceSet(0, _device, nullptr), S_OK);
    for (const auto& [name, value] : _settings) Set(name, value);
}

void Player::Set(const wchar_t* _name, const wchar_t* _value) const {
    EXPECT_EQ(m_object->PropsSet(CComBSTR(_name).Get(), CComBSTR(_value).Get()), S_OK);
}

std::wstring Player::Get(const wchar_t* _name) const {
    CComBSTR value;
    m_object->PropsGet(CComBSTR(_name).Get(), value.Put());
    return value.Str();
}

bool Player::IsBusy(int _device) const {
    int busy = 0;
    EXPECT_EQ(m_object->DeviceGetByIndex(0, _device, nullptr, &busy), S_OK);
    return busy != 0;
}

// A start takes its first frame at once, into a ring that it starts once it has a second; after it the output takes
// each frame at the next interrupt.
void Player::Send(const Frame& _frame) const {
    const ntv2sim::ChannelStatus before = m_rig.Status(m_store);
    ASSERT_EQ(Put(_frame), S_OK);
    // A restart first sends the picture on air once more, without its packets, to the ring that it then ends.
    const bool started = m_rig.Status(m_store).state == NTV2_AUTOCIRCULATE_INIT;
    if (!started) {
        ASSERT_TRUE(m_rig.StepWhenWaiting(m_store));
        return;
    }
    ASSERT_TRUE(m_rig.WaitForStatus(m_store, [&](const ntv2sim::ChannelStatus& _status) {
        return _status.transfers > before.transfers && _status.level > 0;
    }));
    ASSERT_TRUE(m_rig.WaitUntilWaiting(m_store));
}

void Player::Play(const Frame& _frame) const {
    Send(_frame);
    ASSERT_TRUE(m_rig.StepWhenWaiting(m_store));
}

// In a ring that runs, the frames already there go on air first, one at each of the board's choices, and then the
// host's, which the output takes before it would repeat a picture. One that a host starts, or restarts for a new
// format, with a single frame starts once the output has waited some frames for a second, and puts it on air then.
void Player::Show(const Frame& _frame) const {
    constexpr int kLongestStart = 8;
    const ntv2sim::ChannelStatus before = m_rig.Status(m_store);
    Play(_frame);
    const auto runs = [&](bool _same) {
        const ntv2sim::ChannelStatus now = m_rig.Status(m_store);
        return now.state == NTV2_AUTOCIRCULATE_RUNNING && (now.starts == before.starts) == _same;
    };
    if (before.state == NTV2_AUTOCIRCULATE_RUNNING && runs(true)) {
        const auto onAir = [&] { return m_rig.Status(m_store).processed > before.processed + before.level; };
        for (int step = 0; !onAir() && step < kLongestStart; ++step) ASSERT_TRUE(m_rig.StepWhenWaiting(m_store));
        EXPECT_TRUE(onAir()) << "the frame did not go on air";
        return;
    }
    ASSERT_TRUE(m_rig.StepWhenWaiting(m_store));
    for (int step = 0; !runs(false) && step < kLongestStart; ++step) ASSERT_TRUE(m_rig.StepWhenWaiting(m_store));
    EXPECT_TRUE(runs(false)) << "the ring did not start";
}

Studio::Studio(NTV2DeviceID _model) {
    rig.AddBoard(_model, "playout " + std::to_string(GetCurrentProcessId()));
}

Studio::~Studio() {
    EXPECT_EQ(rig.Misuses(), std::vector<std::string>());
    EXPECT_EQ(runtime.FramesAlive(), 0);
}

Frame Studio::Picture(eMVideoFormat _format, uint32_t _fourCC, uint32_t _number) const {
    Frame frame = runtime.MakeFrame(_format, _fourCC);
    for (uint8_t& byte : PixelsOf(frame)) {
        _number = _number * 1664525 + 1013904223;
        byte = static_cast<uint8_t>(64 + (_number >> 25));
    }
    return frame;
}

Frame Studio::Filled(eMVideoFormat _format, std::array<uint8_t, 4> _colour) const {
    Frame frame = runtime.MakeFrame(_format, kFourCC_ARGB32);
    const std::span<uint8_t> bytes = PixelsOf(frame);
    for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = _colour[at % _colour.size()];
    return frame;
}

ntv2sim::Frame Studio::On(ntv2sim::Connector _output) {
    return rig.Look(_output).value_or(ntv2sim::Frame());
}

bool Studio::Shows(ntv2sim::Connector _output, const Frame& _frame) {
    const ntv2sim::Picture picture = On(_output).picture;
    return picture && std::ranges::equal(picture.Bytes(), PixelsOf(_frame));
}

// Where the host was late, the output sends its last picture again, silent and without packets.
std::vector<ntv2sim::Frame> Studio::Recorded(ntv2sim::Connector _output) {
    rig.Step(2);
    std::vector<ntv2sim::Frame> frames;
    for (ntv2sim::Frame& frame : rig.TakeRecorded(_output)) {
        const bool silent = std::ranges::all_of(frame.audio.samples, [](int32_t _sample) { return _sample == 0; });
        const bool bridges = !frames.empty() && silent && frame.ancillary == ntv2sim::Ancillary{} &&
                             std::ranges::equal(frame.picture.Bytes(), frames.back().picture.Bytes());
        if (frame.fresh && !bridges) frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace kx::test
