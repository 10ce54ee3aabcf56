#include <algorithm>
#include <bit>
#include <functional>
#include <thread>

#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

// The driver's NTV2_INVALID_FRAME: a transfer that moved nothing.
constexpr LWord kNoFrame = -1;

using Counts = std::tuple<NTV2AutoCirculateState, ULWord, ULWord, ULWord>;

// State, level, processed and dropped.
Counts CountsOf(CNTV2Card& _card, NTV2Channel _channel) {
    AUTOCIRCULATE_STATUS status;
    EXPECT_TRUE(_card.AutoCirculateGetStatus(_channel, status));
    return {status.acState, status.acBufferLevel, status.acFramesProcessed, status.acFramesDropped};
}

TEST(Circulate, AnOutputPlaysInOrderAndRepeatsWhenItRunsDry) {
    Workbench bench;
    bench.Loop(kSd);
    bench.rig.Step(3);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_STARTING, 0, 0, 0));

    bench.rig.Record(Sdi(1));
    for (uint32_t number = 1; number <= 3; ++number) {
        bench.Send(NTV2_CHANNEL1, Picture::Pattern(kSd, false, number).Bytes());
    }
    bench.rig.Step(2);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 2, 2, 0));
    bench.rig.Step(3);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 0, 3, 2));

    std::vector<std::pair<uint32_t, bool>> seen;
    for (const Frame& frame : bench.rig.TakeRecorded(Sdi(1))) {
        seen.emplace_back(Picture::PatternNumber(frame.picture.Bytes()).value_or(0), frame.fresh);
    }
    EXPECT_EQ(seen, decltype(seen)({{0, false}, {1, true}, {2, true}, {3, true}, {3, false}}));

    // As AJA's driver: a stop changes only the state, and the disabled ring reports its last counts until an Init.
    bench.card.AutoCirculateStop(NTV2_CHANNEL1);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_DISABLED, 0, 3, 2));
    EXPECT_FALSE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL1));
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_INIT, 0, 0, 0));
}

// As AJA's driver does: at the beginning of each frame the input chooses the slot for the next one. When that is not
// free, the next frame is written over the present one, which is counted as dropped at once and in the level, while
// the packets go to the slot that was not free: the oldest frame that the host has not fetched.
TEST(Circulate, AFullInputWritesOverItsNewestFrameAndPutsThePacketsIntoItsOldest) {
    Workbench bench;
    // The frame's number in a packet on line 9, and its timecode.
    bench.rig.Generate(Sdi(1), {.format = kSd, .edit = [](uint32_t _number, Frame& _frame) {
                                    _frame.ancillary[0] = {0xFF, 0x80, 9, 0x45, 0x01, 1, static_cast<uint8_t>(_number),
                                                           0};
                                    _frame.timecodes.vitc = NTV2_RP188(0, _number, 0);
                                }});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartInput(NTV2_CHANNEL1);
    // Frames 1 to 6 are held; 7 to 9 were written over, and 10 is being written.
    bench.rig.Step(10);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 7, 5, 4));

    HostFrame frame;
    frame.video = Black(kSd);
    frame.packets.resize(16);
    const auto take = [&] {
        EXPECT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
        NTV2_RP188 timecode;
        frame.transfer.GetInputTimeCode(timecode, NTV2_TCINDEX_SDI1);
        return std::tuple(Picture::PatternNumber(frame.video).value_or(0), frame.packets[6], timecode.fLo);
    };
    using Taken = std::tuple<uint32_t, uint8_t, ULWord>;
    EXPECT_EQ(take(), Taken(1, 9, 1));
    for (uint8_t number = 2; number <= 6; ++number) EXPECT_EQ(take(), Taken(number, number, number));
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 1, 5, 4));
    // Frame 11 goes over 10 too; only then is the slot after it free.
    bench.rig.Step(2);
    EXPECT_EQ(take(), Taken(11, 7, 11));
    EXPECT_EQ(frame.transfer.GetTransferStatus().GetDroppedFrameCount(), 4U);
}

// AJA's driver looks for a frame to fetch from the one after the frame being written on, and ends with that one,
// which an overflow has counted: the host gets it torn, and once complete it counts again and comes whole.
TEST(Circulate, AFetchOfTheFrameBeingWrittenOverIsTornAndTheFrameComesAgainWhole) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {.format = kSd, .edit = [](uint32_t _number, Frame& _frame) {
                                    _frame.timecodes.vitc = NTV2_RP188(0, _number, 0);
                                }});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartInput(NTV2_CHANNEL1);
    // Frames 1 to 6 are held, and 10 is being written over 9.
    bench.rig.Step(10);
    HostFrame frame;
    frame.video = Black(kSd);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));

    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, bench.rig.Status(NTV2_CHANNEL1).startFrame + 6);
    const Bytes tenth = Picture::Pattern(kSd, false, 10).Bytes();
    const Bytes ninth = Picture::Pattern(kSd, false, 9).Bytes();
    const size_t half = tenth.size() / 2;
    EXPECT_SAME_BYTES(Bytes(frame.video.begin(), frame.video.begin() + half),
                      Bytes(tenth.begin(), tenth.begin() + half));
    EXPECT_SAME_BYTES(Bytes(frame.video.begin() + half, frame.video.end()), Bytes(ninth.begin() + half, ninth.end()));
    NTV2_RP188 timecode;
    frame.transfer.GetInputTimeCode(timecode, NTV2_TCINDEX_SDI1);
    EXPECT_EQ(timecode.fLo, 9U);
    EXPECT_EQ(frame.transfer.GetTransferStatus().GetBufferLevel(), 0U);

    // Frame 11 is written over 10 too, and comes whole.
    bench.rig.Step(2);
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, bench.rig.Status(NTV2_CHANNEL1).startFrame + 6);
    EXPECT_SAME_BYTES(frame.video, Picture::Pattern(kSd, false, 11).Bytes());
}

// AJA's driver moves the ring's first frame when none is ready, and takes an audio buffer of any size.
TEST(Circulate, AnInputTransferWithNoFrameReadyMovesTheFirstFrame) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {kSd});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartInput(NTV2_CHANNEL1);
    HostFrame frame;
    frame.video = Black(kSd);
    frame.audio.resize(8);
    const LWord first = bench.rig.Status(NTV2_CHANNEL1).startFrame;
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, first);

    bench.rig.Step(3);
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, first + 1);
    EXPECT_EQ(Picture::PatternNumber(frame.video), 2U);
    // The count is that of the frame's audio; the buffer took what it could.
    EXPECT_GT(frame.transfer.GetCapturedAudioByteCount(), frame.audio.size() * sizeof(int32_t));

    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, first);
}

// AJA's driver gives the host frames of a capturing ring only while it starts or runs: a transfer from a ring that
// stops answers true with no frame, and its level is 0. The stop keeps the ring's counts and its audio system, which
// the status still reports once the ring is disabled.
TEST(Circulate, AStoppingInputGivesNoFrameAndKeepsItsCounts) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {kSd});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartInput(NTV2_CHANNEL1);
    bench.rig.Step(4);
    AUTOCIRCULATE_STATUS running;
    ASSERT_TRUE(bench.card.AutoCirculateGetStatus(NTV2_CHANNEL1, running));
    ASSERT_GT(running.acBufferLevel, 0U);
    ASSERT_GT(running.acFramesProcessed, 0U);
    const Counts kept(NTV2_AUTOCIRCULATE_STOPPING, 0, running.acFramesProcessed, running.acFramesDropped);

    ASSERT_TRUE(bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL1));
    std::thread stop([&] { EXPECT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1)); });
    ASSERT_TRUE(bench.rig.WaitUntilWaiting(NTV2_CHANNEL1));
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), kept);
    HostFrame frame;
    frame.video = Black(kSd);
    EXPECT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, kNoFrame);
    bench.rig.Advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(bench.rig.WaitUntilWaiting(NTV2_CHANNEL1));
    bench.rig.Advance(std::chrono::milliseconds(20));
    stop.join();

    AUTOCIRCULATE_STATUS disabled;
    ASSERT_TRUE(bench.card.AutoCirculateGetStatus(NTV2_CHANNEL1, disabled));
    EXPECT_EQ(disabled.acState, NTV2_AUTOCIRCULATE_DISABLED);
    EXPECT_EQ(disabled.acBufferLevel, 0U);
    EXPECT_EQ(disabled.acFramesProcessed, running.acFramesProcessed);
    EXPECT_EQ(disabled.acFramesDropped, running.acFramesDropped);
    EXPECT_EQ(disabled.acStartFrame, running.acStartFrame);
    EXPECT_EQ(disabled.acEndFrame, running.acEndFrame);
    EXPECT_EQ(disabled.acAudioSystem, running.acAudioSystem);
    EXPECT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    EXPECT_EQ(frame.transfer.GetTransferStatus().acTransferFrame, kNoFrame);
}

// AJA's driver has an engine for each direction. An Init for input turns the frame store round beside a running
// output; the SDK's other calls reach the engine of the frame store's mode (as its GetCurrentACChannelCrosspoint),
// and its AutoCirculateStop ends the input's and the output's engine alike.
TEST(Circulate, CallsReachTheEngineOfTheFrameStoresModeAndAStopEndsBoth) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {kSd});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartOutput(NTV2_CHANNEL1);
    ASSERT_TRUE(bench.Send(NTV2_CHANNEL1, {}));
    bench.rig.Step();
    ASSERT_TRUE(bench.card.AutoCirculateInitForInput(NTV2_CHANNEL1, 7));
    EXPECT_TRUE(bench.rig.State().channels[NTV2_CHANNEL1].capturing);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_INIT, 0, 0, 0));

    // Turned back, the frame store leads the calls to the output's engine, which has played on meanwhile.
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    bench.rig.Step(2);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 0, 1, 2));
    EXPECT_FALSE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL1, NTV2_MODE_CAPTURE));
    ASSERT_TRUE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    EXPECT_EQ(bench.Receive(NTV2_CHANNEL1).transfer.GetTransferStatus().acTransferFrame,
              bench.rig.Status(NTV2_CHANNEL1).startFrame);

    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1));
    EXPECT_TRUE(bench.rig.Status(NTV2_CHANNEL1).state == NTV2_AUTOCIRCULATE_DISABLED);
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_DISABLED, 0, 1, 4));
    EXPECT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL1));
}

TEST(Circulate, RingsArePlacedInFreeMemoryByTheirFrameSize) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL5, 4, NTV2_FORMAT_4x1920x1080p_2500);
    bench.SetUpStores(NTV2_CHANNEL1, 2, kHd);  // of one family of rates with the 4K picture
    bench.StartOutput(NTV2_CHANNEL1);
    bench.StartInput(NTV2_CHANNEL5);
    bench.StartInput(NTV2_CHANNEL2);
    // The idle frame stores 2 and 5 present frame 0, which takes the first large frame. Seven small frames from
    // there end inside the third large one; seven large ones from the fourth end at small frame 40.
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).startFrame, 4);
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL5).startFrame, 3);
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL2).startFrame, 40);
    EXPECT_FALSE(bench.card.AutoCirculateInitForInput(NTV2_CHANNEL3, 100));
}

// As the SDK's placement audits the board's memory: beside the running rings it counts the present frame of each frame
// store that is enabled and does not circulate, in its mode's direction, but not the channel's own. A ring moves the
// present frame as it runs, as AJA's driver writes it at each interrupt, and a stop leaves it on the ring's last one.
TEST(Circulate, APlacedRingKeepsClearOfThePresentFramesOfIdleEnabledFrameStores) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL1, 4, kSd);
    ASSERT_TRUE(bench.card.DisableChannel(NTV2_CHANNEL4));
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL2, NTV2_MODE_CAPTURE));
    ASSERT_TRUE(bench.card.SetInputFrame(NTV2_CHANNEL2, 3) && bench.card.SetOutputFrame(NTV2_CHANNEL2, 20));
    ASSERT_TRUE(bench.card.SetOutputFrame(NTV2_CHANNEL3, 0) && bench.card.SetOutputFrame(NTV2_CHANNEL4, 4));
    ASSERT_TRUE(bench.card.SetOutputFrame(NTV2_CHANNEL1, 5));
    // Frame 0 is store 3's and 3 store 2's; store 4 is disabled, and store 1 is the ring's own. The SDK's search tells
    // beforehand where its Init will put the ring.
    LWord first = -1;
    LWord last = -1;
    ASSERT_TRUE(bench.card.FindUnallocatedFrames(2, first, last, NTV2_CHANNEL1));
    EXPECT_EQ(std::pair(first, last), std::pair(1, 2));
    ASSERT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 2));
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).startFrame, 1);
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 3));
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).startFrame, 4);

    ULWord present = 0;
    ASSERT_TRUE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.GetOutputFrame(NTV2_CHANNEL1, present));
    EXPECT_EQ(present, 4U);
    ASSERT_TRUE(bench.Send(NTV2_CHANNEL1, {}) && bench.Send(NTV2_CHANNEL1, {}));
    bench.rig.Step(3);
    ASSERT_TRUE(bench.card.GetOutputFrame(NTV2_CHANNEL1, present));
    EXPECT_EQ(present, 6U);
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.GetOutputFrame(NTV2_CHANNEL1, present));
    EXPECT_EQ(present, 6U);

    // Idle now, store 1 presents frame 6 to the next ring, while store 2's own frame 3 is free for its ring.
    ASSERT_TRUE(bench.card.AutoCirculateInitForInput(NTV2_CHANNEL2, 6));
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL2).startFrame, 7);
    EXPECT_EQ(bench.TakeMisuses(), 0U);
    // A ring told to take a present frame is a misuse.
    EXPECT_FALSE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL4, 0, NTV2_AUDIOSYSTEM_INVALID, 0, 1, 5, 6));
    EXPECT_EQ(bench.TakeMisuses(), 1U);
}

// A frame store that is enabled to capture but has no running ring still writes its input into its present frame,
// over the frames of a ring that lie there.
TEST(Circulate, AnIdleCapturingFrameStoreWritesOverTheRingsFrameAtItsPresentFrame) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {kSd});
    bench.rig.Generate(Sdi(2), {.format = kSd, .edit = [](uint32_t /*_number*/, Frame& _frame) {
                                    _frame.picture = Picture::Filled(kSd, false, {128, 116, 128, 116});
                                }});
    bench.SetUpStores(NTV2_CHANNEL1, 2, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}, {NTV2_XptFrameBuffer2Input, NTV2_XptSDIIn2}});
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL2, NTV2_MODE_CAPTURE));
    bench.StartInput(NTV2_CHANNEL1);
    const LWord first = bench.rig.Status(NTV2_CHANNEL1).startFrame;
    ASSERT_TRUE(bench.card.SetInputFrame(NTV2_CHANNEL2, first + 1));

    // Each frame fetched once it is complete.
    std::vector<std::pair<LWord, std::optional<uint32_t>>> seen;
    for (int i = 0; i < 3; ++i) {
        const HostFrame& frame = bench.Receive(NTV2_CHANNEL1);
        seen.emplace_back(frame.transfer.GetTransferStatus().acTransferFrame - first,
                          Picture::PatternNumber(frame.video));
    }
    EXPECT_EQ(seen, decltype(seen)({{0, 1}, {1, std::nullopt}, {2, 3}}));
}

TEST(Circulate, AWrongCallFailsAndIsRecorded) {
    constexpr NTV2AudioSystem kNone = NTV2_AUDIOSYSTEM_INVALID;
    const auto transfer = [](Workbench& _bench, NTV2Channel _channel, size_t _video, size_t _audio) {
        HostFrame frame;
        frame.video.resize(_video);
        frame.audio.resize(_audio);
        return frame.Transfer(_bench.card, _channel);
    };
    const size_t picture = GetVideoWriteSize(kSd, kYcbcr);
    const std::pair<const char*, std::function<bool(Workbench&)>> cases[] = {
        {"video beyond the frame", [&](Workbench& _b) { return transfer(_b, NTV2_CHANNEL1, picture + 4, 0); }},
        {"video buffer short", [&](Workbench& _b) { return transfer(_b, NTV2_CHANNEL2, picture / 2, 0); }},
        {"ring full",
         [&](Workbench& _b) {
             for (int i = 0; i < 6; ++i) EXPECT_TRUE(_b.Send(NTV2_CHANNEL1, {}));
             return _b.Send(NTV2_CHANNEL1, {});
         }},
        {"overlap",
         [](Workbench& _b) { return _b.card.AutoCirculateInitForInput(NTV2_CHANNEL3, 0, kNone, 0, 1, 13, 19); }},
        {"beyond memory",
         [](Workbench& _b) { return _b.card.AutoCirculateInitForInput(NTV2_CHANNEL3, 0, kNone, 0, 1, 58, 64); }},
        {"already circulating", [](Workbench& _b) { return _b.card.AutoCirculateInitForOutput(NTV2_CHANNEL1); }},
        {"no such channel", [](Workbench& _b) { return _b.card.EnableChannel(NTV2_CHANNEL5); }},
        {"no such input", [](Workbench& _b) { return _b.card.Connect(NTV2_XptCSC5VidInput, NTV2_XptSDIIn1); }},
        {"no such mixer", [](Workbench& _b) { return _b.card.SetMixerCoefficient(2, 0); }},
        {"no such format", [](Workbench& _b) { return _b.card.SetVideoFormat(NTV2_FORMAT_3840x2160p_2500); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        Workbench bench(DEVICE_ID_CORVID24);
        bench.Loop(kSd);
        bench.rig.Step(2);
        const BoardState before = bench.rig.State();
        EXPECT_FALSE(call(bench));
        EXPECT_EQ(bench.TakeMisuses(), 1U);
        EXPECT_TRUE(bench.rig.State() == before);
    }
}

// The SDK writes a raster mode into its register's two bits, and a route's output into the input's byte of its
// routing register, without a check: a board takes any number. A crosspoint that the model lacks feeds nothing.
TEST(Registers, TakeTheBitsOfAnyRasterModeOrRouteAsTheSdkWritesThem) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    NTV2HDMIV2Mode mode = NTV2_HDMI_V2_MODE_INVALID;
    EXPECT_TRUE(bench.card.SetHDMIV2Mode(std::bit_cast<NTV2HDMIV2Mode>(0x106)));
    EXPECT_TRUE(bench.card.GetHDMIV2Mode(mode));
    EXPECT_EQ(mode, NTV2_HDMI_V2_4K_PLAYBACK);

    NTV2OutputXptID output = NTV2_XptBlack;
    EXPECT_TRUE(
        bench.card.Connect(NTV2_XptHDMIOutInput, std::bit_cast<NTV2OutputXptID>(0x100 | NTV2_XptFrameBuffer1YUV)));
    EXPECT_TRUE(bench.card.GetConnectedOutput(NTV2_XptHDMIOutInput, output));
    EXPECT_EQ(output, NTV2_XptFrameBuffer1YUV);
    EXPECT_EQ(bench.TakeMisuses(), 0U);

    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.StartOutput(NTV2_CHANNEL1);
    bench.Show(NTV2_CHANNEL1, Picture::Pattern(kSd, false, 1).Bytes());
    EXPECT_FALSE(bench.PictureOn(Hdmi(1)).empty());
    EXPECT_TRUE(bench.card.Connect(NTV2_XptHDMIOutInput, NTV2_OUTPUT_CROSSPOINT_INVALID));
    EXPECT_TRUE(bench.card.GetConnectedOutput(NTV2_XptHDMIOutInput, output));
    EXPECT_EQ(output, NTV2_OUTPUT_CROSSPOINT_INVALID);
    EXPECT_TRUE(bench.PictureOn(Hdmi(1)).empty());
    EXPECT_EQ(bench.TakeMisuses(), 1U);
}

TEST(Circulate, FrameStore1OfACorvid1CannotPlay) {
    Workbench bench(DEVICE_ID_CORVID1);
    EXPECT_FALSE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL1));
    EXPECT_EQ(bench.rig.Misuses(),
              std::vector<std::string>{"Corvid - 0: AutoCirculateInitForOutput: frame store 1 cannot play"});
    bench.TakeMisuses();
    EXPECT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL2));
}

}  // namespace
}  // namespace ntv2sim::test

namespace ntv2sim::test {
namespace {

// 625 lines at 25 frames have 1920 samples in each frame.
constexpr size_t kSdSamples = 1920;
constexpr int kSystemChannels = 8;

// Each sample of frame _number's sound names the frame and the sample.
std::vector<int32_t> SoundOf(uint32_t _number, size_t _samples = kSdSamples) {
    std::vector<int32_t> sound(_samples * kSystemChannels);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int32_t>(_number << 16U | (i / kSystemChannels));
    return sound;
}

bool SendFrame(Workbench& _bench, uint32_t _number, size_t _samples = kSdSamples) {
    HostFrame frame;
    frame.video = Picture::Pattern(kSd, false, _number).Bytes();
    frame.audio = SoundOf(_number, _samples);
    return frame.Transfer(_bench.card, NTV2_CHANNEL1);
}

// What went out in one frame's time: the picture's number, and that of the frame whose sound began it, 0 for silence.
struct OnWire {
    uint32_t picture;
    uint32_t sound;
    bool operator==(const OnWire&) const = default;
};

std::vector<OnWire> Wire(Workbench& _bench) {
    std::vector<OnWire> wire;
    for (const Frame& frame : _bench.rig.TakeRecorded(Sdi(1))) {
        const int32_t first = frame.audio.samples.empty() ? 0 : frame.audio.samples[0];
        wire.push_back(
            {Picture::PatternNumber(frame.picture.Bytes()).value_or(0), static_cast<uint32_t>(first) >> 16U});
    }
    return wire;
}

// Sends frames from _number on, each with _samples of sound, until the ring holds three, as the module's thread does,
// and steps once.
void KeepThreeAhead(Workbench& _bench, uint32_t& _number, size_t _samples = kSdSamples) {
    while (_bench.rig.Status(NTV2_CHANNEL1).level < 3) ASSERT_TRUE(SendFrame(_bench, _number++, _samples));
    _bench.rig.Step();
}

// Three frames sent, and the ring started, as AJA's player does.
uint32_t StartFilled(Workbench& _bench) {
    _bench.Loop(kSd, kYcbcr, Ring::Initialised);
    uint32_t number = 1;
    while (number <= 3) EXPECT_TRUE(SendFrame(_bench, number++));
    EXPECT_TRUE(_bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    _bench.rig.Record(Sdi(1), 100);
    return number;
}

// AJA's driver starts playback at the first interrupt when the start frame was sent before the start, so that each
// frame's sound plays with it, sample for sample.
TEST(Circulate, FramesSentBeforeTheStartPlayWithTheirOwnSoundFromTheFirst) {
    Workbench bench;
    uint32_t number = StartFilled(bench);
    for (int step = 0; step < 10; ++step) KeepThreeAhead(bench, number);

    const std::vector<Frame> frames = bench.rig.TakeRecorded(Sdi(1));
    ASSERT_EQ(frames.size(), 10U);
    for (uint32_t played = 1; played <= 10; ++played) {
        SCOPED_TRACE(played);
        const Frame& frame = frames[played - 1];
        EXPECT_EQ(Picture::PatternNumber(frame.picture.Bytes()), played);
        EXPECT_TRUE(frame.audio.samples == SoundOf(played));
    }
}

// AJA's driver's AutoCircStart puts the start frame on air at once, whatever its memory holds. Finding no frame sent,
// it asks for two sound restarts: the next two transfers write their sound at the start of the buffer, and playback
// starts when a frame whose sound begins there goes on air. Its check of 10 ms restarts the sound later.
TEST(Circulate, AStartBeforeAnyTransferShowsTheStartFramesMemoryAndPutsTheSoundOutOfStep) {
    Workbench bench;
    // An earlier ring left a picture in the start frame.
    bench.Loop(kSd, kYcbcr, Ring::Initialised);
    ASSERT_TRUE(SendFrame(bench, 99));
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1));
    bench.StartOutput(NTV2_CHANNEL1);
    bench.rig.Record(Sdi(1), 100);
    uint32_t number = 1;
    for (int step = 0; step < 14; ++step) KeepThreeAhead(bench, number);

    EXPECT_EQ(Wire(bench), std::vector<OnWire>({{99, 0},
                                                {1, 0},
                                                {2, 4},
                                                {3, 0},
                                                {4, 6},
                                                {5, 7},
                                                {6, 8},
                                                {7, 9},
                                                {8, 10},
                                                {9, 0},
                                                {10, 0},
                                                {11, 11},
                                                {12, 12},
                                                {13, 13}}));
}

// AJA's driver writes neither frame memory nor the frame store's register at a ring's Init (AutoCircInit), and only
// its start points the register at the ring (AutoCircStart). Until then an enabled frame store shows the memory of its
// present output frame, as a board scans it: in the raster and layout that the frame store has now, whatever the bytes
// were written as.
TEST(Circulate, UntilItsRingStartsAnOutputShowsItsPresentFramesMemoryInItsOwnRaster) {
    constexpr NTV2VideoFormat kOtherSd = NTV2_FORMAT_525_5994;
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
    bench.Connect({{NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1YUV}});
    const Bytes left = Picture::Pattern(kSd, false, 1).Bytes();
    const Bytes written = Picture::Pattern(kSd, false, 2).Bytes();

    // A ring played and stopped leaves the register on its last frame.
    bench.StartOutput(NTV2_CHANNEL1);
    bench.Show(NTV2_CHANNEL1, left);
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1, true));
    ULWord present = 0;
    ASSERT_TRUE(bench.card.GetOutputFrame(NTV2_CHANNEL1, present));

    // A new ring's Init and its first transfers leave it there.
    bench.StartOutput(NTV2_CHANNEL1, Ring::Initialised);
    ASSERT_TRUE(bench.Send(NTV2_CHANNEL1, Picture::Pattern(kSd, false, 3).Bytes()));
    bench.rig.Step();
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), left);

    // What the host writes there by DMA goes on air.
    ASSERT_TRUE(bench.card.DMAWriteFrame(present, reinterpret_cast<const ULWord*>(written.data()),
                                         static_cast<ULWord>(written.size()), NTV2_CHANNEL1));
    bench.rig.Step();
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), written);

    // In another raster the same bytes are read as its lines, and the ring's Init changes nothing of it.
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1, true));
    ASSERT_TRUE(bench.card.SetVideoFormat(kOtherSd, false, false, NTV2_CHANNEL1));
    bench.StartOutput(NTV2_CHANNEL1, Ring::Initialised);
    bench.rig.Step();
    const Bytes misread(written.begin(), written.begin() + GetVideoActiveSize(kOtherSd, kYcbcr));
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), misread);

    // A frame that nobody wrote shows black.
    ASSERT_TRUE(bench.card.SetOutputFrame(NTV2_CHANNEL1, present + 1));
    bench.rig.Step();
    EXPECT_SAME_BYTES(bench.PictureOn(Sdi(1)), Black(kOtherSd));
}

// AJA's driver compares where playback is with where the sound of the frame going on air begins, and restarts it when
// they are more than 10 ms apart. It takes sound of any size.
TEST(Circulate, SoundMoreThan10MsFromItsPictureIsRestarted) {
    struct Case {
        const char* name;
        size_t fourthFrame;  // samples of frame 4's sound
        std::vector<OnWire> wire;
    };
    const Case cases[] = {
        {"2 ms short", kSdSamples - 100, {{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
        {"12.5 ms short", kSdSamples - 600, {{4, 4}, {5, 5}, {6, 0}, {7, 0}, {8, 8}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Workbench bench;
        uint32_t number = StartFilled(bench);
        KeepThreeAhead(bench, number);
        KeepThreeAhead(bench, number, test.fourthFrame);
        for (int step = 0; step < 6; ++step) KeepThreeAhead(bench, number);

        std::vector<OnWire> wire = Wire(bench);
        wire.erase(wire.begin(), wire.begin() + 3);
        wire.resize(test.wire.size());
        EXPECT_EQ(wire, test.wire);
    }

    Workbench bench;
    bench.Loop(kSd);
    HostFrame frame;
    frame.audio.resize(9);
    EXPECT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1)) << "no whole number of samples";
}

// An audio system's buffer is the board's memory, which neither AJA's driver nor its SDK clears at a ring's set-up.
// Playback reads a frame's time of sound whatever the host wrote: a frame short of sound is made up with what lies
// beyond it, here what a ring of another channel left in the same audio system.
TEST(Circulate, SoundShortOfItsFrameIsMadeUpWithWhatAnEarlierRingLeftInTheBuffer) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL3, 1, kSd);
    ASSERT_TRUE(bench.card.AutoCirculateInitForOutput(NTV2_CHANNEL3, 7, NTV2_AUDIOSYSTEM_1, kAllOptions));
    for (uint32_t number = 91; number <= 93; ++number) {
        HostFrame frame;
        frame.video = Picture::Pattern(kSd, false, number).Bytes();
        frame.audio = SoundOf(number);
        ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL3));
    }
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL3, true));

    constexpr size_t kShort = 1000;
    bench.Loop(kSd, kYcbcr, Ring::Initialised);
    ASSERT_TRUE(SendFrame(bench, 1) && SendFrame(bench, 2) && SendFrame(bench, 3, kShort));
    ASSERT_TRUE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
    bench.rig.Record(Sdi(1), 100);
    bench.rig.Step(3);

    const std::vector<Frame> frames = bench.rig.TakeRecorded(Sdi(1));
    ASSERT_EQ(frames.size(), 3U);
    std::vector<int32_t> expected = SoundOf(3, kShort);
    const std::vector<int32_t> left = SoundOf(93);
    expected.insert(expected.end(), left.begin() + kShort * kSystemChannels, left.end());
    EXPECT_TRUE(frames[2].audio.samples == expected);
}

// As AJA's SDK: a board with stacked audio answers 4 MB for every audio system and refuses another size; the others
// keep what is set.
TEST(Circulate, AudioBuffersOfBoardsWithStackedAudioAreFixedAt4MB) {
    const struct {
        NTV2DeviceID model;
        bool takes1MB;
    } cases[] = {{DEVICE_ID_CORVID88, false}, {DEVICE_ID_KONA5_8KMK, false}, {DEVICE_ID_KONALHEPLUS, true}};
    for (const auto& [model, takes1MB] : cases) {
        SCOPED_TRACE(model);
        Workbench bench(model);
        NTV2AudioBufferSize size = NTV2_AUDIO_BUFFER_INVALID;
        EXPECT_EQ(bench.card.SetAudioBufferSize(NTV2_AUDIO_BUFFER_SIZE_1MB, NTV2_AUDIOSYSTEM_1), takes1MB);
        ASSERT_TRUE(bench.card.GetAudioBufferSize(size, NTV2_AUDIOSYSTEM_1));
        EXPECT_EQ(size, takes1MB ? NTV2_AUDIO_BUFFER_SIZE_1MB : NTV2_AUDIO_BUFFER_SIZE_4MB);
        EXPECT_TRUE(bench.card.SetAudioBufferSize(NTV2_AUDIO_BUFFER_SIZE_4MB, NTV2_AUDIOSYSTEM_1));
    }
}

// AJA's driver ends a stopped ring at the next interrupt of a first field, and the SDK's stop waits for it on the
// caller's subscription. Until then the ring is stopping, keeps its counts and plays on; then it is disabled without a
// write of the frame store's register, so the frame that the last interrupt chose still goes on air, silent, and stays.
TEST(Circulate, AStopEndsTheRingAtTheNextFirstFieldAndTheChosenFrameStillGoesOnAir) {
    Workbench bench;
    uint32_t number = StartFilled(bench);
    for (int step = 0; step < 3; ++step) KeepThreeAhead(bench, number);
    // Frame 3 is on air and 4 chosen. The wait below takes the interrupts that the test stepped.
    ASSERT_TRUE(bench.card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1));
    bool stopped = false;
    std::thread stop([&] { stopped = bench.card.AutoCirculateStop(NTV2_CHANNEL1); });
    ASSERT_TRUE(bench.rig.WaitUntilWaiting(NTV2_CHANNEL1));
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_STOPPING, 2, 3, 0));
    // The second field's interrupt leaves it stopping.
    bench.rig.Advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(bench.rig.WaitUntilWaiting(NTV2_CHANNEL1));
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_STOPPING);
    bench.rig.Advance(std::chrono::milliseconds(20));
    stop.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_DISABLED, 2, 3, 0));
    bench.rig.Step(2);
    EXPECT_EQ(Wire(bench), std::vector<OnWire>({{1, 1}, {2, 2}, {3, 3}, {4, 0}, {4, 0}, {4, 0}}));
    ULWord present = 0;
    EXPECT_TRUE(bench.card.GetOutputFrame(NTV2_CHANNEL1, present));
    EXPECT_EQ(present, static_cast<ULWord>(bench.rig.Status(NTV2_CHANNEL1).startFrame + 3));
}

// What went out in one frame's time, and how many samples of its sound were heard before it fell silent.
struct Heard {
    uint32_t picture;
    uint32_t sound;
    size_t samples;
    bool operator==(const Heard&) const = default;
    friend std::ostream& operator<<(std::ostream& _out, const Heard& _heard) {
        return _out << '{' << _heard.picture << ", " << _heard.sound << ", " << _heard.samples << '}';
    }
};

std::vector<Heard> HeardOnWire(Workbench& _bench) {
    std::vector<Heard> wire;
    for (const Frame& frame : _bench.rig.TakeRecorded(Sdi(1))) {
        const auto channels = static_cast<size_t>(std::max(frame.audio.channels, 1));
        const auto silent = std::ranges::find(frame.audio.samples, 0);
        const auto samples = static_cast<size_t>(std::distance(frame.audio.samples.begin(), silent)) / channels;
        const int32_t first = frame.audio.samples.empty() ? 0 : frame.audio.samples[0];
        wire.push_back(
            {Picture::PatternNumber(frame.picture.Bytes()).value_or(0), static_cast<uint32_t>(first) >> 16U, samples});
    }
    return wire;
}

// An abort ends the ring at once, and AJA's driver stops playback where it is: the sound of the frame on air breaks
// off at that moment. The register still holds the chosen frame, which goes on air, silent. A stop on a handle
// without a subscription has the SDK sleep out its wait's timeout, through which the board plays on: the driver ends
// the ring at its next first field, as after any stop, and the sound on air stays whole. Only where the board does not
// move, as a stepped clock that the test leaves standing, does the SDK find the ring running and abort it.
TEST(Circulate, AnAbortBreaksOffTheSoundOnAirAndAStopWithoutASubscriptionSleepsWhileTheBoardPlaysOn) {
    constexpr size_t kTenMsOfSound = 480;
    struct Case {
        const char* name;
        std::function<void(Workbench&, CNTV2Card&)> end;
        Heard third;
    };
    const Case cases[] = {
        {"abort 10 ms into the frame",
         [](Workbench& _bench, CNTV2Card& _card) {
             _bench.rig.Advance(std::chrono::milliseconds(10));
             ASSERT_TRUE(_card.AutoCirculateStop(NTV2_CHANNEL1, true));
             _bench.rig.Step(2);
         },
         {3, 3, kTenMsOfSound}},
        {"stop while the board plays on",
         [](Workbench& _bench, CNTV2Card& _card) {
             bool stopped = false;
             std::thread stop([&] { stopped = _card.AutoCirculateStop(NTV2_CHANNEL1); });
             // 50 ms end in the second field of the next frame, which the SDK sleeps through once more.
             EXPECT_TRUE(_bench.rig.StepWhenWaiting(NTV2_CHANNEL1, 2));
             stop.join();
             EXPECT_TRUE(stopped);
         },
         {3, 3, kSdSamples}},
        {"stop on a board that stands still",
         [](Workbench& _bench, CNTV2Card& _card) {
             ASSERT_TRUE(_card.AutoCirculateStop(NTV2_CHANNEL1));
             _bench.rig.Step(2);
         },
         {3, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Workbench bench;
        uint32_t number = StartFilled(bench);
        for (int step = 0; step < 3; ++step) KeepThreeAhead(bench, number);
        CNTV2Card unsubscribed(0);
        test.end(bench, unsubscribed);
        EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_DISABLED, 2, 3, 0));
        EXPECT_EQ(HeardOnWire(bench),
                  std::vector<Heard>({{1, 1, kSdSamples}, {2, 2, kSdSamples}, test.third, {4, 0, 0}, {4, 0, 0}}));
    }
}

// The SDK's stop waits for an interrupt of the frame store's direction and looks at that engine alone: an output ring
// behind a frame store turned to capture is still stopping when the stop returns, until the output's next first field.
TEST(Circulate, AStopWaitsInTheFrameStoresDirectionAndLeavesTheOtherEngineStopping) {
    Workbench bench;
    uint32_t number = StartFilled(bench);
    KeepThreeAhead(bench, number);
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL1, NTV2_MODE_CAPTURE));
    ASSERT_TRUE(bench.card.AutoCirculateStop(NTV2_CHANNEL1));
    ASSERT_TRUE(bench.card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_STOPPING);
    bench.rig.Step();
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_DISABLED);
}

}  // namespace
}  // namespace ntv2sim::test
