// A capture object on simulated boards, driven as a host drives it. The rig's clock moves only while a test asks for
// a frame.
#pragma once

#include <gtest/gtest.h>

#include "aja/locker.h"
#include "capture/capture_object.h"
#include "ntv2sim/rig.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"

namespace kx::test {

using ntv2sim::Generator;
using ntv2sim::Hdmi;
using ntv2sim::Sdi;
using Bytes = std::vector<uint8_t>;

class Host {
public:
    // Selects the channel, which is on the rig's first board.
    Host(ntv2sim::Rig& _rig, NTV2Channel _channel);

    CCoKXCaptureAJA2* operator->() const { return m_object.Get(); }
    IKXSource_I& Source() const { return *m_object; }

    void Set(const wchar_t* _name, const wchar_t* _value) const;
    std::wstring Get(const wchar_t* _name) const;
    // Each of these two starts the capture.
    HRESULT Want(uint32_t _format, uint32_t _fourCC = 0) const;
    HRESULT Want(const AudProps& _audio) const { return m_object->FormatAudioSet(eMFT_Input, &_audio); }
    HRESULT Start() const { return m_object->DeviceOpen(nullptr, nullptr); }

    // For a channel that captures from another's frame store: the calls below then watch that one.
    void WatchStore(NTV2Channel _store) { m_channel = _store; }

    // A frame that the reader has already, if any. The first call makes the reader, which starts the capture.
    Frame Queued();
    // Steps the rig until a frame arrives. Throws when none does.
    Frame Next();
    // Drops the frames from before, waits for the channel's `_nth` set-up and gives its first frame.
    Frame FirstOfSetup(uint64_t _nth);

private:
    ntv2sim::Rig& m_rig;
    NTV2Channel m_channel;
    CComPtr<CComObject<CCoKXCaptureAJA2>> m_object;
    LONGLONG m_reader = 0;
};

// When a test's hosts have gone, it checks that the first board is left at rest and was never misused.
class CaptureTest : public testing::Test {
protected:
    void AddBoard(NTV2DeviceID _model);
    Host Open(NTV2Channel _channel = NTV2_CHANNEL1) { return {rig, _channel}; }

    ChannelName NameOf(NTV2Channel _channel) const;
    // Such as "12" for the first two channels.
    std::string LockedChannels() const;
    void WaitUntilStopped(NTV2Channel _channel);

    void TearDown() override;

    const OpenLog log;
    const SimRuntime runtime;
    ntv2sim::Rig rig;
    const std::wstring board = L"Capture" + std::to_wstring(GetCurrentProcessId());

private:
    int m_boards = 0;
};

// Which of its generator's frames this is. Throws when the picture is no pattern.
uint32_t NumberOf(const Frame& _frame);
testing::AssertionResult HasPictureOf(const Frame& _frame, const Generator& _generator);

// A break from the device. One that the reader adds, as to its first frame, is marked as a skip too.
inline bool IsBreak(const Frame& _frame) {
    return (InfoOf(_frame).time.flags & (kFrameBreakMask | kFrameSkipped)) == kFrameBreak;
}

}  // namespace kx::test
