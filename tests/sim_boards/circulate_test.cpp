#include <functional>

#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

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

    bench.card.AutoCirculateStop(NTV2_CHANNEL1);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_DISABLED, 0, 0, 0));
    EXPECT_FALSE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
}

TEST(Circulate, AFullInputKeepsItsOldestFrames) {
    Workbench bench;
    bench.rig.Generate(Sdi(1), {kSd});
    bench.SetUpStores(NTV2_CHANNEL1, 1, kSd);
    bench.Connect({{NTV2_XptFrameBuffer1Input, NTV2_XptSDIIn1}});
    bench.StartInput(NTV2_CHANNEL1);
    bench.rig.Step(10);
    EXPECT_EQ(CountsOf(bench.card, NTV2_CHANNEL1), Counts(NTV2_AUTOCIRCULATE_RUNNING, 6, 6, 3));

    HostFrame frame;
    frame.video = Black(kSd);
    for (const uint32_t number : {1, 2, 3, 4, 5, 6, 10}) {
        ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
        EXPECT_EQ(Picture::PatternNumber(frame.video), number);
        bench.rig.Step();
    }
    EXPECT_EQ(frame.transfer.GetTransferStatus().GetDroppedFrameCount(), 3U);
}

TEST(Circulate, RingsArePlacedInFreeMemoryByTheirFrameSize) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL5, 4, NTV2_FORMAT_4x1920x1080p_2500);
    bench.SetUpStores(NTV2_CHANNEL1, 2, kHd);  // of one family of rates with the 4K picture
    bench.StartOutput(NTV2_CHANNEL1);
    bench.StartInput(NTV2_CHANNEL5);
    bench.StartInput(NTV2_CHANNEL2);
    // Seven small frames end inside the second large one; seven large ones from there end at small frame 36.
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL5).startFrame, 2);
    EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL2).startFrame, 36);
    EXPECT_FALSE(bench.card.AutoCirculateInitForInput(NTV2_CHANNEL3, 100));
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
        {"broken sample", [&](Workbench& _b) { return transfer(_b, NTV2_CHANNEL1, picture, 9); }},
        {"video buffer short", [&](Workbench& _b) { return transfer(_b, NTV2_CHANNEL2, picture / 2, 0); }},
        {"audio buffer short", [&](Workbench& _b) { return transfer(_b, NTV2_CHANNEL2, picture, 8); }},
        {"nothing captured",
         [&](Workbench& _b) { return !transfer(_b, NTV2_CHANNEL2, 0, 0) || transfer(_b, NTV2_CHANNEL2, 0, 0); }},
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
        {"no such output", [](Workbench& _b) { return _b.card.Connect(NTV2_XptCSC1VidInput, NTV2_XptHDMIIn1); }},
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
