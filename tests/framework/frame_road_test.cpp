/*
 * Follows frames from a test device's callback through the object's queues to readers, including
 * what happens when a reader stalls. The fixture's constructor opens one reader, which also starts
 * the device. Tests then push frames with Deliver and take them with SourceFrameGetEx, or let the
 * device's own thread deliver through onThread. A reader that takes nothing can hold up the
 * delivering thread, so two tests set a very long wait and check that a stop or a close ends it.
 * The last test runs host calls against each other to bring out deadlocks.
 */
#include <thread>

#include "framework/test_capture.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"
#include "support/wait.h"

namespace kx::test {
namespace {

// From a device's callback to a reader.
class FrameRoad : public CaptureFixture {
protected:
    FrameRoad() { EXPECT_EQ(object->SourceInit(&reader), S_OK); }

    Frame MakeFrame(eMVideoFormat _format) const {
        Frame frame = runtime.MakeFrame(_format);
        PutAudio<int32_t>(frame, {2, 48000, 32, 0}, {1, 2, 3, 4});
        return frame;
    }

    // Empty when none is queued.
    Frame Take(LONGLONG& _reader) {
        Frame frame;
        // Does not wait for a frame. An id of 0 opens a new reader and is overwritten with that
        // reader's id.
        source->SourceFrameGetEx(&_reader, frame.Put(), 0, nullptr);
        return frame;
    }
    Frame Take() { return Take(reader); }

    // Told apart by its start time.
    Frame Numbered(int _number, bool _isEvent = false) const {
        Frame frame = _isEvent ? runtime.MakeEventFrame() : MakeFrame(eMVF_PAL);
        SetTime(frame, {.start = _number, .stop = _number});
        return frame;
    }

    // All that the reader has, as "3! 4 5", where "!" marks a break.
    std::string Drain(LONGLONG& _reader) {
        std::string taken;
        while (const Frame frame = Take(_reader)) {
            const MFrameTime time = InfoOf(frame).time;
            // Both bits of 0x81 must be set for a break; one alone is not marked.
            taken += (taken.empty() ? "" : " ") + std::to_string(time.start) + ((time.flags & 0x81) == 0x81 ? "!" : "");
        }
        return taken;
    }

    uint32_t InputFormat() {
        VidProps video{};
        object->FormatVideoGet(eMFT_Input, &video, nullptr, nullptr);
        return video.videoFormat;
    }

    SimRuntime runtime;
    IKXSource_I* const source = object.Get();
    LONGLONG reader = 0;
};

TEST_F(FrameRoad, FirstFrameGivesTheInputFormatAndOnlyAForcedOneReplacesIt) {
    EXPECT_EQ(a->Deliver(MakeFrame(eMVF_PAL).Get()), S_OK);
    EXPECT_EQ(a->Deliver(MakeFrame(eMVF_NTSC).Get()), S_OK);
    EXPECT_EQ(InputFormat(), eMVF_PAL);
    AudProps audio{};
    EXPECT_EQ(object->FormatAudioGet(eMFT_Input, &audio, nullptr, nullptr), S_OK);
    EXPECT_EQ(audio.channels, 2);

    EXPECT_EQ(a->Deliver(MakeFrame(eMVF_HD720_50p).Get(), L"__force_update_frameformat_(ndi)__"), S_OK);
    EXPECT_EQ(InputFormat(), eMVF_HD720_50p);
    for (const int height : {576, 486, 720}) {
        const Frame frame = Take();
        ASSERT_TRUE(frame);
        EXPECT_EQ(InfoOf(frame).props.video.height, height);
    }
    EXPECT_EQ(journal, Journal{L"A start"});
}

TEST_F(FrameRoad, FrameInFlightDoesNotUndoAHostsReturnToAutomaticFormat) {
    const Frame frame = MakeFrame(eMVF_PAL);
    a->Deliver(frame.Get());
    // Each time the object asks about a video format during the call below, a PAL frame is
    // delivered in the middle of it. Such a frame must not set the format again; the first one
    // after the call does.
    a->takesVideo = [&](const VidProps&) { return a->Deliver(frame.Get()) == S_OK; };
    ASSERT_EQ(object->FormatVideoSet(eMFT_Input, nullptr), S_OK);
    EXPECT_EQ(a->GetFormat().video.videoFormat, eMVF_Custom);

    a->Deliver(MakeFrame(eMVF_NTSC).Get());
    EXPECT_EQ(InputFormat(), eMVF_NTSC);
}

TEST_F(FrameRoad, OnlyAStopEndsTheWaitForAReader) {
    const OpenLog log;
    // The wait for the reader is set far longer than the test should take, so a counted failure
    // can come only from the stop.
    ASSERT_EQ(Set(nullptr, L"pull_mode.put_wait=2 pull_mode.wait_till_get=3600000"), S_OK);
    ASSERT_EQ(Set(L"stat::pull.sync_failed", L"0"), S_OK);
    LONGLONG sync = 0;
    ASSERT_EQ(source->SourceFrameGetEx(&sync, nullptr, 0, Text(L"sync_reader")), S_OK);
    a->onThread = [this, frame = MakeFrame(eMVF_PAL)] { a->Deliver(frame.Get()); };
    ASSERT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    ASSERT_TRUE(Eventually([&] { return log.Contains("WAIT PREV ("); }));

    // The host can set a property while the device's thread is waiting, and that must not end the
    // wait: the failure count is still 0.
    EXPECT_EQ(Set(L"any", L"value"), S_OK);
    EXPECT_EQ(Get(L"stat::pull.sync_failed"), L"0");
    // As a device does on its own, when its input is changed.
    EXPECT_EQ(a->Capture_Stop(), S_OK);
    EXPECT_NE(Get(L"stat::pull.sync_failed"), L"0");
}

TEST_F(FrameRoad, FullQueueLosesItsOldestPictureAndTheNextOneTakenIsABreak) {
    LONGLONG id = 0;
    ASSERT_EQ(source->SourceFrameGetEx(&id, nullptr, 0, Text(L"buffers=2")), S_OK);
    a->Deliver(Numbered(1).Get());
    EXPECT_EQ(Drain(id), "1!");

    for (const int number : {2, 3}) a->Deliver(Numbered(number).Get());
    EXPECT_EQ(Drain(id), "2 3") << "a queue at its limit loses nothing";

    a->Deliver(Numbered(4).Get());
    a->Deliver(Numbered(5, true).Get());
    // At the limit of two pictures, 4 gives way to 7. Event 5 is then first in the queue and
    // carries the break, but this reader is not given events, so 6 comes out marked.
    for (const int number : {6, 7}) a->Deliver(Numbered(number).Get());
    EXPECT_EQ(Drain(id), "6! 7") << "the skipped event hands the break on";
}

TEST_F(FrameRoad, StalledSyncReaderIsWaitedForUntilItHasLostTheCycleLimit) {
    ASSERT_EQ(Set(nullptr, L"pull_mode.cycles_before_disconnect=3"), S_OK);
    ASSERT_EQ(Set(L"stat::pull.sync_timeout", L"0"), S_OK);
    LONGLONG sync = 0;
    ASSERT_EQ(source->SourceFrameGetEx(&sync, nullptr, 0, Text(L"sync_reader")), S_OK);
    const Frame frame = MakeFrame(eMVF_PAL);
    a->Deliver(frame.Get());
    ASSERT_TRUE(Take(sync));

    // The first fills its queue, the next three are waited for and each loses one, and then it is given up on.
    for (int put = 0; put < 6; ++put) a->Deliver(frame.Get());
    EXPECT_EQ(Get(L"stat::pull.sync_timeout"), L"3");
    ASSERT_TRUE(Take(sync));
    // The take left room for one frame: the first put fills it and only the second is waited for,
    // which raises the count from 3 to 4.
    for (int put = 0; put < 2; ++put) a->Deliver(frame.Get());
    EXPECT_EQ(Get(L"stat::pull.sync_timeout"), L"4") << "a take makes it worth waiting for again";
}

TEST_F(FrameRoad, FramesLoseTheirAudioWhileItIsOff) {
    for (const int choice : {eMAS_FromVideo, eMAS_NoAudio, eMAS_FromVideo}) {
        ASSERT_EQ(object->DeviceSet(eMDT_Audio, choice, nullptr), S_OK);
        a->Deliver(MakeFrame(eMVF_PAL).Get());
        const Frame frame = Take();
        ASSERT_TRUE(frame);
        EXPECT_EQ(AudioOf<int32_t>(frame).size(), choice == eMAS_NoAudio ? 0u : 4u);
    }
}

TEST_F(FrameRoad, FlushEmptiesTheQueuesAndAnErrorIsOnlyLogged) {
    const OpenLog log;
    a->Deliver(MakeFrame(eMVF_PAL).Get());
    // The frame that comes with the flush text is not queued either, so the reader finds nothing.
    EXPECT_EQ(a->Deliver(MakeFrame(eMVF_PAL).Get(), L"__FLUSH_BUFFER__"), S_OK);
    EXPECT_EQ(a->Deliver(nullptr, L"no signal", E_FAIL), S_OK);
    EXPECT_FALSE(Take());
    EXPECT_TRUE(log.Contains("###Err### TestCapture: OnFrameReady() - ERROR OCCURS hr=80004005, Info:no signal\n"));
}

TEST_F(FrameRoad, LastReadersCloseClosesTheDeviceAndAGetStartsItAgain) {
    // Clearing reader as it is closed makes the next Take open a new one, and that starts A again.
    EXPECT_EQ(source->SourceClose(std::exchange(reader, 0)), S_OK);
    EXPECT_FALSE(Take());
    EXPECT_EQ(journal, (Journal{L"A start", L"A close", L"A start"}));
}

TEST_F(FrameRoad, CloseDoesNotWaitForAReaderThatHoldsUpTheDevicesThread) {
    const OpenLog log;
    // Closed first, because the constructor's reader has already started the device and onThread
    // has to be in place before its thread runs.
    ASSERT_EQ(object->DeviceClose(), S_OK);
    ASSERT_EQ(Set(nullptr, L"pull_mode.put_wait=2 pull_mode.wait_till_get=3600000"), S_OK);
    a->onThread = [this, frame = MakeFrame(eMVF_PAL)] { a->Deliver(frame.Get()); };

    LONGLONG stalled = 0;
    Frame frame;
    source->SourceFrameGetEx(&stalled, frame.Put(), 0, Text(L"sync_reader"));
    EXPECT_TRUE(log.WaitFor("WAIT PREV (Failed"));
    // The close has to end the put that is held up by the stalled reader, or it would wait for a
    // thread that itself waits for a take that never comes.
    EXPECT_EQ(object->DeviceClose(), S_OK);
}

// The devices' threads replace the input format with every frame, and every close waits for them. A wrong lock order
// shows as a hang.
TEST_F(FrameRoad, NoMixOfFormatDeviceAndFrameCallsDeadlocks) {
    constexpr int kRounds = 100;
    ASSERT_EQ(object->DeviceClose(), S_OK);
    for (TestDevice* device : {a.Get(), b.Get()}) {
        device->onThread = [device, frame = runtime.MakeFrame(eMVF_PAL)] {
            device->Deliver(frame.Get(), MFrameCallback::kForceFormatUpdate);
            std::this_thread::yield();
        };
    }
    // Each entry gets a thread of its own, and the round number varies its arguments: % 4 goes
    // through the four format types, % 2 swaps A and B or opens and closes. S_FALSE counts as
    // success, so a round that changes nothing passes.
    const std::function<HRESULT(int)> calls[] = {
        [&](int _round) {
            const VidProps video = Video(eMVF_NTSC + _round % 20);
            return object->FormatVideoSet(eMFT_Input, &video);
        },
        [&](int _round) {
            const AudProps audio{1 + _round % 16, 48000, 32, 0};
            return object->FormatAudioSet(eMFT_Input, &audio);
        },
        [&](int _round) {
            int index = 0;
            object->FormatAudioGetCount(eMFT_Input, nullptr);
            return object->FormatVideoGet(_round % 4, nullptr, &index, nullptr);
        },
        [&](int _round) { return object->DeviceSet(eMDT_Video, _round % 2, nullptr); },
        [&](int _round) { return _round % 2 == 0 ? object->DeviceOpen(nullptr, nullptr) : object->DeviceClose(); },
        [&](int) { return Set(L"line-in", L"sdi"); },
        [&](int) {
            LONGLONG id = 0;
            const HRESULT result = source->SourceInit(&id);
            return FAILED(result) ? result : source->SourceClose(id);
        },
    };

    std::vector<std::jthread> hosts;
    for (const auto& call : calls) {
        hosts.emplace_back([&call] {
            for (int round = 0; round < kRounds; ++round) EXPECT_TRUE(SUCCEEDED(call(round)));
        });
    }
    // Destroying a jthread joins it, so this line waits for all rounds, and a deadlock stops the
    // test here.
    hosts.clear();

    // The hosts may have left the device closed or another format set. Once it is open, its forced
    // frames bring PAL back.
    ASSERT_EQ(object->DeviceOpen(nullptr, nullptr), S_OK);
    EXPECT_TRUE(Eventually([&] { return InputFormat() == eMVF_PAL && Take(); }));
    // Released while the device's thread is still delivering, so the final close has to cope with
    // frames under way.
    object.Release();
}

}  // namespace
}  // namespace kx::test
