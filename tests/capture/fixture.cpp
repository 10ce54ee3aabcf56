/*
 * Drives a capture object on a simulated board frame by frame, and checks after each test that the
 * board was left at rest. A Host asks its reader for a frame and steps the rig when there is none,
 * while failed calls turn into exceptions that end the test. CaptureTest names boards and channels
 * as the locks know them. Its TearDown relies on the test's hosts and locks being destroyed by
 * then, since it expects free channels, no stream and no routes.
 */
#include "fixture.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "ntv2signalrouter.h"

namespace kx::test {

Host::Host(ntv2sim::Rig& _rig, NTV2Channel _channel)
    : m_rig(_rig), m_channel(_channel), m_object(MakeObject<CCoKXCaptureAJA2>()) {
    ThrowIfFailed(m_object->DeviceSet(eMDT_Video, _channel, nullptr));
}

void Host::Set(const wchar_t* _name, const wchar_t* _value) const {
    ThrowIfFailed(m_object->PropsSet(CComBSTR(_name).Get(), CComBSTR(_value).Get()));
}

std::wstring Host::Get(const wchar_t* _name) const {
    CComBSTR value;
    ThrowIfFailed(m_object->PropsGet(CComBSTR(_name).Get(), value.Put()));
    return value.Str();
}

HRESULT Host::Want(uint32_t _format, uint32_t _fourCC) const {
    const VidProps video{.videoFormat = _format, .fourCC = _fourCC};
    return m_object->FormatVideoSet(eMFT_Input, &video);
}

Frame Host::Queued() {
    Frame frame;
    // The result code is dropped on purpose of the return value: an empty Frame tells the caller
    // that nothing was there.
    Source().SourceFrameGetEx(&m_reader, frame.Put(), 0, CComBSTR(L"buffers=16").Get());
    return frame;
}

Frame Host::Next() {
    constexpr int kMostSteps = 10;
    for (int step = 0; step < kMostSteps; ++step) {
        if (Frame frame = Queued()) return frame;
        // A channel that does not come to wait for a frame cannot be stepped, so the loop gives up
        // early and the throw below reports it.
        if (!m_rig.StepWhenWaiting(m_channel)) break;
    }
    throw std::runtime_error("no frame has arrived");
}

Frame Host::FirstOfSetup(uint64_t _nth) {
    // The rig counts starts per channel, not per host, so an earlier host's set-ups count towards
    // `_nth`.
    if (!m_rig.WaitForStatus(m_channel, [=](const auto& _status) { return _status.starts >= _nth; })) {
        throw std::runtime_error("the channel was not set up");
    }
    while (Queued()) continue;
    return Next();
}

void CaptureTest::AddBoard(NTV2DeviceID _model) {
    // The first board gets the bare name, and each further one gets one more plus sign, as in
    // "Capture42" and "Capture42+", so names stay distinct.
    rig.AddBoard(_model, Narrow(board) + std::string(m_boards++, '+'));
}

ChannelName CaptureTest::NameOf(NTV2Channel _channel) const {
    return {Format(L"AJA %ws Ch %d", board, _channel + 1), board, 0, _channel};
}

std::string CaptureTest::LockedChannels() const {
    std::string locked;
    for (int channel = 0; channel < NTV2_MAX_NUM_CHANNELS; ++channel) {
        if (AJALocker::IsChannelLocked(NameOf(static_cast<NTV2Channel>(channel))))
            locked += std::to_string(channel + 1);
    }
    return locked;
}

void CaptureTest::WaitUntilStopped(NTV2Channel _channel) {
    ASSERT_TRUE(
        rig.WaitForStatus(_channel, [](const auto& _status) { return _status.state == NTV2_AUTOCIRCULATE_DISABLED; }));
}

void CaptureTest::TearDown() {
    EXPECT_EQ(rig.Misuses(), std::vector<std::string>());
    EXPECT_EQ(runtime.FramesAlive(), 0);
    // Without a board there is no state to read.
    if (m_boards == 0) return;
    EXPECT_EQ(LockedChannels(), "");
    EXPECT_EQ(AJALocker::IsFormatLocked(board, NTV2_FORMAT_1080i_5000, false), FormatLock::Free);
    const ntv2sim::BoardState state = rig.State();
    EXPECT_EQ(state.streamApplication, 0U);
    for (int index = 0; index < NTV2_MAX_NUM_CHANNELS; ++index) {
        const auto channel = static_cast<NTV2Channel>(index);
        if (!state.channels.at(index).enabled) continue;
        EXPECT_EQ(rig.Status(channel).state, NTV2_AUTOCIRCULATE_DISABLED) << "channel " << index + 1;
        EXPECT_FALSE(state.routes.contains(GetFrameStoreInputXptFromChannel(channel))) << "channel " << index + 1;
    }
}

uint32_t NumberOf(const Frame& _frame) {
    const std::optional<uint32_t> number = ntv2sim::Picture::PatternNumber(PixelsOf(_frame));
    if (!number) throw std::runtime_error("the picture is no pattern");
    return *number;
}

// The expected number is read from the picture itself, so this proves an intact picture but not
// that it is the frame the test was due.
testing::AssertionResult HasPictureOf(const Frame& _frame, const Generator& _generator) {
    const uint32_t number = NumberOf(_frame);
    if (std::ranges::equal(PixelsOf(_frame), _generator.FrameAt(number).picture.Bytes())) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the picture differs from that of frame " << number;
}

}  // namespace kx::test
