/*
 * Drives device selection through the object's public calls: listing, choosing, opening and
 * closing devices, and switching audio on and off. The fixture supplies the object and the test
 * devices A, B and C, which write their opens, starts and closes into journal. Tests arrange how a
 * device behaves, make calls and compare the results, the journal and the selection read back,
 * because a call may fail and still have closed something. Apart from the tests that create their
 * own object, A begins as the current device, open but not started.
 */
#include <new>
#include <thread>

#include "framework/test_capture.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

class DeviceSelection : public CaptureFixture {
protected:
    using Choice = std::pair<int, std::wstring>;

    Choice Current(int _type = eMDT_Video) {
        // 99 shows a call that left the index alone, as reading the selection as XML does.
        int index = 99;
        CComBSTR name;
        EXPECT_EQ(object->DeviceGet(_type, &index, name.Put()), S_OK);
        return {index, name.Str()};
    }

    // The selection, the device's switch and what the device was started with must all agree.
    void ExpectAudio(const TestDevice& _device, bool _enabled) {
        EXPECT_EQ(Current(eMDT_Audio), _enabled ? Choice(0, L"<From Video>") : Choice(1, L"<No Audio>"));
        EXPECT_EQ(_device.audioSwitch, _enabled);
        EXPECT_EQ(_device.GetFormat().audio.channels, _enabled ? 0 : -1);
    }
};

TEST_F(DeviceSelection, CreationOpensTheFirstDeviceThatCanBeOpened) {
    // A is passed over without an attempt because it is busy, while B is tried and fails, so the
    // journal has no line for A.
    a->busy = true;
    b->openResult = E_FAIL;
    Create();
    EXPECT_EQ(journal, (Journal{L"B open", L"C open"}));
    EXPECT_EQ(Current(), Choice(2, L"C"));
    EXPECT_EQ(object->OnFrame(0, nullptr, nullptr), E_NOTIMPL);
}

TEST_F(DeviceSelection, ObjectWithoutACurrentDeviceSaysSoAndCanStillSelectOne) {
    CreateWithNoCurrentDevice();
    EXPECT_EQ(Current(), Choice(-1, L""));
    EXPECT_EQ(object->DeviceOpen(nullptr, nullptr), kNoCurrentDevice);
    EXPECT_EQ(object->DeviceClose(), S_FALSE);
    EXPECT_EQ(object->OnFrame(0, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(Set(L"x", L"1"), S_OK);

    b->busy = false;
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 1, nullptr), S_OK);
    EXPECT_EQ(journal, Journal{L"B open"});
}

TEST_F(DeviceSelection, ListsDevicesAndAudioSources) {
    // Type 7 is counted as an empty list, though asking for an entry of an unknown type, such as
    // 19 below, is an error.
    for (const auto& [type, expected] : {std::pair(0, 3), std::pair(1, 2), std::pair(7, 0)}) {
        int count = -1;
        EXPECT_EQ(object->DeviceGetCount(type, &count), S_OK);
        EXPECT_EQ(count, expected);
    }
    EXPECT_EQ(object->DeviceGetCount(eMDT_Video, nullptr), E_POINTER);

    // Marks a busy value that was not written. The current device A gives -1, a busy one 1 and a
    // free one 0; audio entries and failures leave it alone.
    constexpr int kUntouched = 77;
    const struct {
        int type, index;
        HRESULT result;
        const wchar_t* name;
        int busy;
    } cases[] = {
        {0, 0, S_OK, L"A", -1},
        {0, 1, S_OK, L"B", 1},
        {0, 2, S_OK, L"C", 0},
        {0, 3, kBadIndex, L"", kUntouched},
        {0, -1, kBadIndex, L"", kUntouched},
        {1, 0, S_OK, L"<From Video>", kUntouched},
        {1, 1, S_OK, L"<No Audio>", kUntouched},
        {1, 2, kBadIndex, L"", kUntouched},
        {1, -1, kBadIndex, L"", kUntouched},
        {19, 0, E_INVALIDARG, L"", kUntouched},
    };
    b->busy = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.type << ", " << row.index);
        CComBSTR name;
        int busy = kUntouched;
        EXPECT_EQ(object->DeviceGetByIndex(row.type, row.index, name.Put(), &busy), row.result);
        EXPECT_EQ(name.Str(), row.name);
        EXPECT_EQ(busy, row.busy);
        EXPECT_EQ(object->DeviceGetByIndex(row.type, row.index, nullptr, nullptr), row.result);
    }
}

TEST_F(DeviceSelection, SwitchClosesTheOldDeviceAndCarriesAStartOver) {
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 1, nullptr), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"A close", L"B open"}));

    EXPECT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 2, nullptr), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"B start", L"B close", L"C open", L"C start"}));

    // A start is carried over only from a running device: B had been started, so C was too, but
    // after this close the switch to A only opens A and does not close C twice.
    EXPECT_EQ(object->DeviceClose(), S_OK);
    EXPECT_EQ(Current(), Choice(2, L"C"));
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 0, nullptr), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"C close", L"A open"}));
}

TEST_F(DeviceSelection, RefusedSelectionLeavesTheRunningDeviceAlone) {
    const OpenLog log;
    ASSERT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    b->busy = true;
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 0, Text(L"same=1")), S_FALSE);
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 1, Text(L"busy=2")), kDeviceBusy);
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 3, Text(L"bad=3")), kBadIndex);
    EXPECT_EQ(object->DeviceSet(2, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->DeviceOpen(Text(L"video=b"), nullptr), E_INVALIDARG);
    EXPECT_EQ(object->DeviceOpen(Text(L"video=B"), nullptr), kDeviceBusy);

    EXPECT_EQ(journal, Journal{L"A start"});
    // Properties given with a selection are kept even when the device is already current or is
    // busy, but not when the index is bad, which gives "1" + "2" + "(unset)".
    EXPECT_EQ(Get(L"same") + Get(L"busy") + Get(L"bad"), L"12(unset)");
    EXPECT_TRUE(log.Contains("WARNING !!! TestCapture: DeviceSet(B) - DEVICE BUSY\n")) << log.Text();
    EXPECT_TRUE(log.Contains("TestCapture: DeviceOpen(video=b) - DEVICE 'b' NOT FOUND\n")) << log.Text();
}

TEST_F(DeviceSelection, FailedOpenLeavesTheOldDeviceCurrentAndClosed) {
    b->openResult = E_ACCESSDENIED;
    // A is closed before B is tried and is not opened again when B fails, so the selection still
    // names A while A stays closed.
    EXPECT_EQ(object->DeviceSet(eMDT_Video, 1, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(Current(), Choice(0, L"A"));
    EXPECT_EQ(a->GetState(), eMS_Closed);
}

TEST_F(DeviceSelection, OpenSelectsByNameAndTheSelectionReadsBackAsXml) {
    EXPECT_EQ(object->DeviceOpen(Text(L"video='B' audio_enabled=false"), Text(L"x=1")), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"A close", L"B open", L"B start"}));
    EXPECT_EQ(Current(eMDT_Selection).first, 99);
    EXPECT_TRUE(Current(eMDT_Selection).second.starts_with(L"<device video='B' audio_enabled='false'"));

    EXPECT_EQ(object->DeviceOpen(Text(L"video=A"), nullptr), S_OK);
    EXPECT_EQ(Current(), Choice(0, L"A"));
    // Without a selection the current device is kept, and the new property joins x from the
    // earlier call instead of replacing it.
    EXPECT_EQ(object->DeviceOpen(nullptr, Text(L"y=2")), S_OK);
    EXPECT_EQ(Get(L"x") + Get(L"y"), L"12");
}

TEST_F(DeviceSelection, StartThatFailsOrThrowsIsAnsweredAndGivesTheLockBack) {
    a->onStart = [] { return kChannelBusy; };
    EXPECT_EQ(object->DeviceOpen(nullptr, nullptr), kNoCurrentDevice);
    a->onStart = []() -> HRESULT { throw std::bad_alloc(); };
    EXPECT_EQ(object->DeviceOpen(nullptr, nullptr), E_OUTOFMEMORY);

    a->onStart = nullptr;
    // A lock still held by this thread might be entered again here unnoticed, so the third start
    // comes from another thread, which would hang.
    std::thread([&] { EXPECT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK); }).join();
}

TEST_F(DeviceSelection, AudioIndexAboveOneChangesNothingAndANegativeOneDisables) {
    EXPECT_EQ(object->DeviceSet(eMDT_Audio, 2, nullptr), kBadIndex);
    ExpectAudio(*a, true);
    EXPECT_EQ(object->DeviceSet(eMDT_Audio, -1, nullptr), S_OK);
    EXPECT_EQ(Current(eMDT_Audio).first, eMAS_NoAudio);
    EXPECT_FALSE(a->audioSwitch);
}

TEST_F(DeviceSelection, StartsThatTheHostDidNotAskForKeepItsAudioChoice) {
    ASSERT_EQ(object->DeviceSet(eMDT_Audio, eMAS_NoAudio, nullptr), S_OK);
    // Both the first reader and a new input format start the device, yet neither turns audio on
    // again as a plain DeviceOpen from the host does.
    LONGLONG reader = 0;
    ASSERT_EQ(object->SourceInit(&reader), S_OK);
    ExpectAudio(*a, false);

    const VidProps pal = Video(eMVF_PAL);
    ASSERT_EQ(object->FormatVideoSet(eMFT_Input, &pal), S_OK);
    ExpectAudio(*a, false);
    EXPECT_EQ(journal, (Journal{L"A start", L"A start"}));
}

TEST_F(DeviceSelection, AudioIsNeverReportedOnWhileTheDevicesSwitchIsOff) {
    ASSERT_EQ(object->DeviceSet(eMDT_Audio, eMAS_NoAudio, nullptr), S_OK);
    // An open that says nothing about audio turns it on, audio_enabled=false turns it off, and
    // going to B and back turns it on for A once more.
    ASSERT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    ExpectAudio(*a, true);

    ASSERT_EQ(object->DeviceOpen(Text(L"audio_enabled=false"), nullptr), S_OK);
    ExpectAudio(*a, false);
    ASSERT_EQ(object->DeviceSet(eMDT_Video, 1, nullptr), S_OK);
    ASSERT_EQ(object->DeviceSet(eMDT_Video, 0, nullptr), S_OK);
    ExpectAudio(*a, true);

    ASSERT_EQ(Set(L"_audio_enabled_", L"false"), S_OK);
    EXPECT_EQ(Current(eMDT_Audio).first, eMAS_NoAudio);
}

TEST_F(DeviceSelection, LastReleaseClosesTheDeviceAndUnlocksTheModule) {
    ASSERT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    // This drops the last reference, so the object itself has to close A, and a lock count of 0
    // shows that nothing keeps the module loaded.
    object.Release();
    EXPECT_EQ(journal, (Journal{L"A start", L"A close"}));
    EXPECT_EQ(GetLockCount(), 0u);
}

}  // namespace
}  // namespace kx::test
