// Making the object, choosing a channel, and what a start takes from a board and a stop gives back.
#include <kestrix/results.h>

#include <future>

#include "capture/capture_device.h"
#include "fixture.h"
#include "media/aud_props.h"

namespace kx::test {
namespace {

constexpr auto kHd = NTV2_FORMAT_1080i_5000;

// The tests hold MCaptureBase itself, so they see the exact code that a start returns. Channel
// enumerates anew at each call and gives a fresh object. One written as
// Channel(1)->Capture_Start(...) is a temporary that ends with its statement, so the next
// statement can take the same channel again.
class Device : public CaptureTest {
protected:
    // Without the COM object, which gives one answer for every failed start.
    CAutoObj<MCaptureBase> Channel(int _index) const { return MCaptureAJA2::EnumDevicesXML(props).GetValueAt(_index); }

    // Sets nothing but the picture format. FourCC and audio keep their defaults, so the start has
    // no wish about them to meet or refuse.
    static AVProps Wanted(uint32_t _format) { return {.video = {.videoFormat = _format}}; }

    // Apart from the stream, which belongs to the open.
    ntv2sim::BoardState Settings() {
        ntv2sim::BoardState state = rig.State();
        state.streamApplication = 0;
        state.streamProcess = 0;
        return state;
    }

    // The pointer is const but the node is not: tests set attributes such as multiformat on it,
    // and it is handed to each channel that the test makes.
    const XMLParse::XMLNodePtr props = XMLParse::CreateNode(L"m-props");
};

TEST_F(Device, ObjectNeedsABoard) {
    // The rig has no board until AddBoard is called. ComBoundary turns the failed construction
    // into the HRESULT that is compared here.
    EXPECT_EQ(ComBoundary([] { MakeObject<CCoKXCaptureAJA2>(); }), kNoDevice);
}

TEST_F(Device, NewObjectHasItsSavedSettingsAndTheFirstFreeChannel) {
    AddBoard(DEVICE_ID_CORVID88);
    const PrivateRegistry registry;
    registry.Set(L"Software\\Quintara\\Kestrix\\ZERove\\AJA2", L"capture_vanc", L"true");
    registry.Set(L"Software\\Quintara\\Kestrix\\ZERove\\AJA2", L"aja.ip_config", L"saved");
    // The same name is saved in the registry above with another value. The last expectation shows
    // that the process's value wins over the saved one.
    runtime.SetGlobal(L"aja.ip_config", L"of the process");
    // With channel 1 held, the new object has to pass over it and settle on "Ch 2". Choosing index
    // 0 by hand then has to fail as busy.
    const auto held = AJALocker::LockChannel(NameOf(NTV2_CHANNEL1));

    const auto object = MakeObject<CCoKXCaptureAJA2>();
    CComBSTR name;
    EXPECT_EQ(object->DeviceGet(eMDT_Video, nullptr, name.Put()), S_OK);
    EXPECT_EQ(name.Str(), L"AJA " + board + L" Ch 2");
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 0, nullptr), kDeviceBusy);
    // No start has been called, so the stream is taken for the object's open alone.
    EXPECT_EQ(rig.State().streamApplication, 0x27514E27U);

    XMLParse::XMLNodeImpl& root = *object->GetXMLProps();
    EXPECT_TRUE(root.GetAttribute<bool>(L"capture_vanc"));
    EXPECT_EQ(root.FindAttribute<bool>(L"capture_cc"), false);
    EXPECT_EQ(root.GetAttribute<std::wstring>(L"aja.ip_config"), L"of the process");
}

TEST_F(Device, AcceptsOnlyFormatsThatItsBoardCanCapture) {
    AddBoard(DEVICE_ID_KONALHEPLUS);
    const auto device = Channel(0);
    // Empty and disabled props ask for nothing and pass. Among the real formats a single wrong
    // part is enough for a refusal: v210 instead of an 8-bit FourCC, the double width flag, or 50p
    // where 50i is fine.
    const std::pair<VidProps, bool> videos[] = {
        {{}, true},
        {{eMVF_Disabled}, true},
        {{eMVF_PAL, kFourCC_UYVY}, true},
        {{eMVF_HD1080_50i, kFourCC_ARGB32}, true},
        {{eMVF_HD1080_50i, kFourCC_v210}, false},
        {{eMVF_HD1080_50i | kFormatDoubleWidth, kFourCC_HDYC}, false},
        {{eMVF_HD1080_50p, kFourCC_HDYC}, false},
    };
    // The difference of the two pointers is the row's index, which tells the failing row in the
    // message.
    for (const auto& row : videos) EXPECT_EQ(device->CheckVidProps(row.first), row.second) << &row - videos;
    // With -1 channels the 16 bits are not held against the request, while 2 channels with 16 bits
    // are refused. Of the channel counts tried at 48 kHz and 32 bits, 2 and 8 pass, and 4 and 16
    // do not.
    const std::pair<AudProps, bool> audios[] = {
        {{}, true},
        {{-1, 48000, 16}, true},
        {{2, 48000, 32}, true},
        {{8, 48000, 32}, true},
        {{2, 48000, 16}, false},
        {{4, 48000, 32}, false},
        {{16, 48000, 32}, false},
        {{8, 96000, 32}, false},
    };
    for (const auto& row : audios) EXPECT_EQ(device->CheckAudProps(row.first), row.second) << &row - audios;
}

TEST_F(Device, BusyChannelStaysClosed) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto held = AJALocker::LockChannel(NameOf(NTV2_CHANNEL1));
    const auto device = Channel(0);
    // A busy channel is no failure for the open, which gives S_FALSE; the start is what reports
    // it. The object stays closed, not stopped, and the two calls together log the busy channel
    // twice.
    EXPECT_EQ(device->Capture_Open(props), S_FALSE);
    EXPECT_EQ(device->Capture_Start({}, nullptr), kChannelBusy);
    EXPECT_EQ(device->GetState(), eMS_Closed);
    // Equality with the power-on state covers the stream as well, so a refused channel has left no
    // mark on the board.
    EXPECT_EQ(rig.State(), ntv2sim::PowerOnState(DEVICE_ID_CORVID88));
    // Someone else's channel is no fault of the module's.
    EXPECT_EQ(log.Count("DEVICE(CHANNAL) BUSY"), 2U) << log.Text();
    EXPECT_FALSE(log.Contains("ASSERT(")) << log.Text();
}

TEST_F(Device, StartTurnsConnectorsRoundOnlyOnceItHoldsItsWholeGroup) {
    AddBoard(DEVICE_ID_CORVID88);
    // Connector 3 starts as an output. A UHD start on channel 1 needs channels 1 to 4, so it has
    // to turn this connector round, but not while somebody else holds channel 3.
    rig.Change([](ntv2sim::BoardState& _state) { _state.sdi[2].transmit = true; });
    const ntv2sim::BoardState before = Settings();
    CAutoObj<AJALocker> output = AJALocker::LockChannel(NameOf(NTV2_CHANNEL3));
    const auto device = Channel(0);
    EXPECT_EQ(device->Capture_Start(Wanted(eMVF_4K_UHD_25p), nullptr), kChannelBusy);
    EXPECT_EQ(Settings(), before);
    // Just the foreign lock is left: whatever the start took of channels 1, 2 and 4 before it met
    // the busy one has been given back.
    EXPECT_EQ(LockedChannels(), "3");

    output.Release();
    EXPECT_EQ(device->Capture_Start(Wanted(eMVF_4K_UHD_25p), nullptr), S_OK);
    EXPECT_FALSE(rig.State().sdi[2].transmit);
}

TEST_F(Device, FailedStartGivesBackItsLocksAndTheTaskMode) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.Change([](ntv2sim::BoardState& _state) { _state.sdi[0].transmit = true; });
    // Connector 1 transmits, so the start has to call SetSDITransmitEnable, and that call is made
    // to fail. By then the lock is held, which makes this the point to see whether it is undone.
    rig.FailOnce("SetSDITransmitEnable");
    const auto device = Channel(0);
    EXPECT_EQ(device->Capture_Start({}, nullptr), E_FAIL);
    // Stopped, not closed: the open itself went through and only the start failed. Compare
    // BusyChannelStaysClosed, where the channel was never obtained.
    EXPECT_EQ(device->GetState(), eMS_Stopped);
    EXPECT_EQ(rig.State().taskMode, NTV2_STANDARD_TASKS);
    EXPECT_EQ(LockedChannels(), "");
}

TEST_F(Device, GroupPastTheBoardsChannelsIsRefused) {
    AddBoard(DEVICE_ID_CORVID1);
    // Four channels are needed and the board does not have them. Waiting would not help, so the
    // answer is kFormatNotUsable and not kChannelBusy.
    EXPECT_EQ(Channel(0)->Capture_Start(Wanted(eMVF_4K_UHD_25p), nullptr), kFormatNotUsable);
    EXPECT_EQ(rig.State(), ntv2sim::PowerOnState(DEVICE_ID_CORVID1));
}

TEST_F(Device, StartWithoutMultiFormatLeavesABoardThatOthersUseAlone) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {kHd});
    Host other = Open();
    other.Next();
    const ntv2sim::BoardState before = Settings();
    // Must be set before Channel(1) is called below, which passes this node on. Without
    // multi-format mode the start would need the whole board in its own format while the other
    // host is capturing 1080i.
    props->SetAttribute(L"multiformat", false);
    for (const uint32_t format : {eMVF_HD720_60p, eMVF_Custom}) {
        EXPECT_EQ(Channel(1)->Capture_Start(Wanted(format), nullptr), -10);
        EXPECT_EQ(Settings(), before);
    }
    // Both channels belong to this process, so the process number alone cannot tell whose stream
    // it is. The refused start must not give it back, since the other host still captures.
    EXPECT_EQ(rig.State().streamProcess, static_cast<int32_t>(GetCurrentProcessId())) << "it is the other's stream";
}

// Their locks are kept by format and multi-format mode's by rate, so in that mode this one's would never be granted.
TEST_F(Device, StartGoesOnWithoutMultiFormatBesideChannelsThatRunWithoutIt) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {kHd});
    // The lock stands in for a channel that runs outside multi-format mode; no second capture is
    // needed for the test.
    const auto held = AJALocker::LockFormat(board, kHd, false);
    const auto device = Channel(0);
    ASSERT_EQ(device->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    // The board is set up after Capture_Start has returned, so the mode is read only once the
    // channel waits for a frame.
    EXPECT_TRUE(rig.WaitUntilWaiting(NTV2_CHANNEL1));
    EXPECT_FALSE(rig.State().multiFormat);
    // Without multi-format mode the board has one format, and the lock above still holds it at
    // 1080i, so a restart in 720p is refused.
    EXPECT_EQ(device->Capture_Start(Wanted(eMVF_HD720_50p), nullptr), -10);
}

TEST_F(Device, StartBesideOthersOnABoardThatDoesNotTellItsModeLeavesTheMode) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto held = AJALocker::LockFormat(board, kHd, false);
    // The start cannot learn which mode the others run in. It then has to refuse even the format
    // that they hold, because a wrong guess would switch the mode under them.
    rig.FailOnce("GetMultiFormatMode");
    EXPECT_EQ(Channel(0)->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), -10);
    EXPECT_FALSE(rig.State().multiFormat);
}

TEST_F(Device, BoardWithOneFormatTakesFurtherChannelsOnlyInThatFormat) {
    AddBoard(DEVICE_ID_CORVID24);
    const auto held = AJALocker::LockFormat(board, kHd, false);
    EXPECT_EQ(Channel(1)->Capture_Start(Wanted(eMVF_PAL), nullptr), -10);
    EXPECT_EQ(Channel(1)->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    // A start that names no format has nothing that could clash with the held one, so it is let in
    // beside it.
    EXPECT_EQ(Channel(1)->Capture_Start({}, nullptr), S_OK);
}

// Sound that is switched off asks for no other sound: the switch works while the capture runs, whatever it asked for.
TEST_F(Device, SecondStartWithTheSamePictureChangesNothing) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {kHd});
    const auto device = Channel(0);
    for (const AudProps asked : {AudProps{}, AudProps{8, 48000, 32}}) {
        SCOPED_TRACE(asked.channels);
        AVProps first = Wanted(eMVF_HD1080_50i);
        first.audio = asked;
        // The count runs on over both rounds of the loop, so it is read anew each time and
        // compared with one more at the end.
        const uint64_t starts = rig.Status(NTV2_CHANNEL1).starts;
        ASSERT_EQ(device->Capture_Start({.audio = asked}, nullptr), S_OK);
        // The first start named no format. The second can be recognised as the same picture only
        // after the signal has been detected, so the test waits for the set-up.
        ASSERT_TRUE(rig.WaitUntilWaiting(NTV2_CHANNEL1));
        EXPECT_EQ(device->Capture_Start(first, nullptr), S_FALSE);
        AVProps silent = first;
        silent.audio.channels = kAudioDisabled;
        EXPECT_EQ(device->Capture_Start(silent, nullptr), S_FALSE);
        EXPECT_NE(rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_DISABLED);
        EXPECT_EQ(rig.Status(NTV2_CHANNEL1).starts, starts + 1);
        EXPECT_EQ(device->Capture_Stop(), S_OK);
    }
}

// A start without sound captures with the board's own; sound that is asked for again is a change.
TEST_F(Device, SoundAskedForAfterAStartWithoutItIsSetUp) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto device = Channel(0);
    AVProps high = Wanted(eMVF_HD1080_50i);
    high.audio = {.channels = 8, .sampleRate = 96000, .bitsPerSample = 32};
    AVProps silent = high;
    silent.audio.channels = kAudioDisabled;
    rig.Generate(Sdi(1), {kHd});
    // The audio rate is written during the set-up, not by Capture_Start, so the lambda waits
    // before it reads the rate.
    const auto rateOnceSetUp = [&](const AVProps& _wanted) {
        EXPECT_EQ(device->Capture_Start(_wanted, nullptr), S_OK);
        EXPECT_TRUE(rig.WaitUntilWaiting(NTV2_CHANNEL1));
        return rig.State().audio[0].rate;
    };
    ASSERT_EQ(rateOnceSetUp(high), NTV2_AUDIO_96K);
    ASSERT_EQ(device->Capture_Stop(), S_OK);
    ASSERT_EQ(rateOnceSetUp(silent), NTV2_AUDIO_48K);
    // No stop comes before this start. S_OK instead of S_FALSE shows that the running capture was
    // set up again, because its sound came from the 48 kHz default and not from the request.
    EXPECT_EQ(rateOnceSetUp(high), NTV2_AUDIO_96K);
}

// One that holds the mutex of the board's record and stalls costs the settings' return, never the stop.
TEST_F(Device, StopEndsBesideAStalledHolderOfTheBoardsRecord) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto device = Channel(0);
    rig.Generate(Sdi(1), {kHd});
    ASSERT_EQ(device->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    ASSERT_TRUE(rig.WaitUntilWaiting(NTV2_CHANNEL1));
    // The name has to be the one under which the capture keeps the board's record; with another
    // name nothing would be held up and the test would prove nothing.
    const std::wstring name = L"Kestrix.AJA2.BoardSettings4-" + board + L".Mutex";
    const CSmartHandle mutex(CreateMutexW(nullptr, TRUE, name.c_str()));
    ASSERT_TRUE(mutex);
    // A Windows mutex can be taken again by the thread that owns it, so a stop called on this
    // thread would not be held up. It runs on a thread of its own.
    std::future<HRESULT> stop = std::async(std::launch::async, [&] { return device->Capture_Stop(); });
    EXPECT_EQ(stop.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Released before get(), so that a stop that still waits can finish, and on the thread that
    // took it, as Windows demands.
    ReleaseMutex(mutex.Get());
    EXPECT_EQ(stop.get(), S_OK);
}

TEST_F(Device, FailedRestartGivesTheStreamBackAsAStopDoes) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto device = Channel(0);
    ASSERT_EQ(device->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    const auto held = AJALocker::LockChannel(NameOf(NTV2_CHANNEL2));
    // UHD needs channels 1 to 4 and channel 2 is held. The earlier capture is not resumed: the
    // object ends stopped and without the stream.
    EXPECT_EQ(device->Capture_Start(Wanted(eMVF_4K_UHD_25p), nullptr), kChannelBusy);
    EXPECT_EQ(device->GetState(), eMS_Stopped);
    EXPECT_EQ(rig.State().streamApplication, 0U);
}

TEST_F(Device, RestartForAnotherFormatKeepsTheStreamUntilTheStop) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto device = Channel(0);
    ASSERT_EQ(device->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    ASSERT_EQ(device->Capture_Start(Wanted(eMVF_PAL), nullptr), S_OK);
    EXPECT_EQ(rig.State().streamApplication, 0x27514E27U);
    EXPECT_EQ(device->Capture_Stop(), S_OK);
    EXPECT_EQ(rig.State().streamApplication, 0U);
}

// The board answers to the process, so the first channel to stop must not give the stream back under the others.
TEST_F(Device, ChannelsOfOneProcessShareTheStreamUntilTheLastStops) {
    AddBoard(DEVICE_ID_CORVID88);
    const auto first = Channel(0);
    const auto second = Channel(1);
    ASSERT_EQ(first->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    ASSERT_EQ(second->Capture_Start(Wanted(eMVF_HD1080_50i), nullptr), S_OK);
    EXPECT_EQ(first->Capture_Stop(), S_OK);
    const ntv2sim::BoardState held = rig.State();
    EXPECT_EQ(held.streamApplication, 0x27514E27U);
    EXPECT_EQ(held.streamProcess, static_cast<int32_t>(GetCurrentProcessId()));
    EXPECT_EQ(second->Capture_Stop(), S_OK);
    EXPECT_EQ(rig.State().streamApplication, 0U);
}

TEST_F(Device, StartAfterAFailedFirstStartHoldsTheStream) {
    AddBoard(DEVICE_ID_CORVID24);
    const auto device = Channel(1);
    props->SetAttribute(L"multiformat", false);
    {
        // Held in a block of its own, so that the lock is gone before the second start asks for
        // the same PAL format.
        const auto held = AJALocker::LockFormat(board, kHd, false);
        EXPECT_EQ(device->Capture_Start(Wanted(eMVF_PAL), nullptr), -10) << "another format holds the board";
    }
    EXPECT_EQ(device->GetState(), eMS_Stopped);
    EXPECT_EQ(rig.State().streamApplication, 0U);
    // The failed start gave the stream back although the object stayed open. This one must
    // therefore take it again and not rely on the open having done so.
    EXPECT_EQ(device->Capture_Start(Wanted(eMVF_PAL), nullptr), S_OK);
    EXPECT_EQ(rig.State().streamApplication, 0x27514E27U);
}

TEST_F(Device, StopPutsTheTaskModeBackAndKeepsRoutesOnlyWhenAsked) {
    AddBoard(DEVICE_ID_CORVID24);
    rig.Generate(Sdi(1), {kHd});
    Host host = Open();
    host.Next();
    EXPECT_EQ(rig.State().taskMode, NTV2_OEM_TASKS);
    host.Set(L"aja.full_close", L"false");
    host->DeviceClose();
    EXPECT_EQ(rig.State().taskMode, NTV2_STANDARD_TASKS);
    EXPECT_TRUE(rig.State().routes.contains(NTV2_XptFrameBuffer1Input));

    // Routes are now to be removed on closing. The check is in TearDown, which runs after the host
    // has gone and expects no route into an enabled frame store.
    host.Set(L"aja.full_close", L"true");
    ASSERT_EQ(host.Start(), S_OK);
}

}  // namespace
}  // namespace kx::test
