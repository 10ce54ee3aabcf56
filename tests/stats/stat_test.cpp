/*
 * Runs frames through the statistics object and checks the attributes that it writes on a node.
 * The fixture makes frames that follow on one another in time, and the tests change their flags,
 * times, texts, levels, audio or attachments before sending them. State lies in two places: the
 * object remembers the time line, while published counts stay on the node and outlive a restart of
 * the object. The node is also an input, since a reset request is read from it and the debug
 * switches from its parent.
 */
#include "stats/stat.h"

#include "media/media_text.h"
#include "support/sim_runtime.h"
#include "support/tones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace kx {
namespace {

using test::Frame;
using Shorts = std::vector<int16_t>;

// 40 ms, which is one frame at 25 a second and 1920 samples at 48 kHz.
constexpr int64_t kDuration = 400'000;
constexpr AudProps kMono{1, 48000, 16};
constexpr MTimecode kNoTimecode{.flags = kTimecodeInvalid};
const std::wstring kAbsent = L"<absent>";

class Stat : public testing::Test {
protected:
    // 40 ms that follow on the frame before.
    Frame Next(const Shorts& _audio = Shorts(1920, 1), VidProps _video = {eMVF_PAL}) {
        Frame frame = m_runtime.MakeFrame(_video);
        if (!_audio.empty()) test::PutAudio(frame, kMono, _audio);
        test::SetTime(frame, {m_start, m_start + kDuration, kNoTimecode});
        m_start += kDuration;
        return frame;
    }

    void Send(const Frame& _frame) { m_stat.Stat_OnFrame(_frame.Get(), m_node); }

    void SendFlagged(uint32_t _flags, const MTimecode& _timecode = kNoTimecode) {
        const Frame frame = Next();
        // Next has already moved m_start on, so the frame's own time is the stretch that ends
        // there. Setting it again adds the flags and timecode without opening a gap.
        test::SetTime(frame, {m_start - kDuration, m_start, _timecode, _flags});
        Send(frame);
    }

    std::wstring Text(const wchar_t* _key) { return m_node->GetAttribute<std::wstring>(_key, kAbsent); }
    // An absent key gives NAN, which fails every comparison used here, not only equality.
    double Number(const wchar_t* _key) { return m_node->GetAttribute<double>(_key, NAN); }

    test::SimRuntime m_runtime;
    XMLParse::XMLNodePtr m_root = XMLParse::CreateNode(L"m-props");
    // The parent is needed because the tests set the debug switches on it, by a path, and not on
    // the statistics node.
    XMLParse::XMLNodePtr m_node = m_root->AddNode(L"stat");
    MStat m_stat;
    int64_t m_start = 3600 * kTicksPerSecond;
};

TEST_F(Stat, OneSecondOfFramesIsInSync) {
    for (int frame = 0; frame < 25; ++frame) SendFlagged(kFrameLive);

    const std::pair<const wchar_t*, double> expected[] = {
        {L"video_frames", 25}, {L"video_time", 1},  {L"audio_samples", 48000}, {L"audio_time", 1}, {L"av_sync", 0},
        {L"fps_desired", 25},  {L"time_breaks", 0}, {L"reset_counter", 1},     {L"tc_breaks", 0},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(Number(key), value) << key;
    const AVProps props = test::InfoOf(Next()).props;
    EXPECT_EQ(Text(L"video"), VidProps2DebugStr(props.video));
    EXPECT_EQ(Text(L"audio"), AudProps2DebugStr(props.audio));
    EXPECT_EQ(Text(L"audio.samples_count"), L"Avg:1920.000 Min:1920.000 Max:1920.000 Jitter:0.000");
    EXPECT_EQ(Text(L"live"), L"true");
    EXPECT_EQ(Text(L"timecode"), L"no");
    EXPECT_EQ(Text(L"cc_counters"), L"-");
    // The attribute's position is checked as well as its name: elapsed has to be the second one.
    EXPECT_EQ(m_node->GetAttributeByIndex(1).value_or(XMLParse::NamedText()).name, L"elapsed");
    for (const wchar_t* key : {L"local", L"elapsed", L"stat_perf"}) EXPECT_GE(Number(key), 0) << key;
    // The last frame starts 960 ms after the first, and some real time has passed.
    EXPECT_LT(Number(L"vt_sync"), 960);
    // The value is media time less real time in milliseconds, so this bound leaves the test ten
    // minutes to run.
    EXPECT_GT(Number(L"vt_sync"), -600'000);
    EXPECT_EQ(m_runtime.FramesAlive(), 0);
}

TEST_F(Stat, IgnoresWhatIsNoFrameAndBearsAFrameWithoutNamedValues) {
    m_stat.Stat_OnFrame(nullptr, m_node);
    m_stat.Stat_OnFrame(m_runtime.Factory(), m_node);
    // Without a node to write on, even a good frame counts nothing, and the next one sent is still
    // number 1.
    m_stat.Stat_OnFrame(Next().Get(), {});
    EXPECT_EQ(m_node->AttributesCount(), 0);

    m_runtime.Hide<IKXNamedValues>();
    Send(Next());
    EXPECT_EQ(Number(L"video_frames"), 1);
    EXPECT_EQ(Text(L"delay"), L"Avg:0.000 Min:0.000 Max:0.000 Jitter:0.000");
}

TEST_F(Stat, NewRateOrTheHostResetsTheCounts) {
    // A null frame stands for a reset that the host asks for through the node. A frame passed in
    // was made before the flagged one below and so starts 40 ms earlier than it; none of the
    // checks here depend on that.
    const auto expectReset = [&](const Frame& _frame) {
        SendFlagged(kFrameBreak);
        m_node->SetAttribute(L"buffer.overflow", 5);
        m_node->SetAttribute(L"hw_breaks", 5);
        const double resets = Number(L"reset_counter");
        // The request is used up by the next frame, which removes the attribute.
        if (!_frame) m_node->SetAttribute(L"reset", L"true");

        Send(_frame ? _frame : Next());

        EXPECT_EQ(Number(L"reset_counter"), resets + 1);
        EXPECT_EQ(Number(L"video_frames"), 1);
        // The duration comes from the frame's times, so the 720p50 frame also adds 40 ms and not
        // 20.
        EXPECT_EQ(Number(L"video_time"), 0.04);
        EXPECT_EQ(Number(L"breaks"), 0);
        EXPECT_EQ(Number(L"buffer.overflow"), 0);
        // Unlike the buffer's overflow count, the hardware breaks survive a reset.
        EXPECT_EQ(Number(L"hw_breaks"), 5);
        EXPECT_EQ(Text(L"reset"), kAbsent);
    };
    // The flagged frame before each of these is PAL with audio, so first the video rate differs
    // and then the audio is gone. Either change resets the counts.
    expectReset(Next(Shorts(960), {eMVF_HD720_50p}));
    expectReset(Next({}));
    expectReset(nullptr);
}

TEST_F(Stat, RestartKeepsThePublishedCountsButNotTheTimeLine) {
    SendFlagged(kFrameBreak);
    Send(Next());

    m_stat.Stat_Reset();
    // Going back a whole hour would be a break in time if the object still knew where the last
    // frame ended.
    m_start = 0;
    Send(Next());

    EXPECT_EQ(Number(L"breaks"), 1);
    EXPECT_EQ(Number(L"time_breaks"), 0);
    EXPECT_EQ(Number(L"video_frames"), 1);
    EXPECT_EQ(Number(L"audio_samples"), 1920);
}

TEST_F(Stat, EachFlaggedFrameCountsOnce) {
    // With bit 0x01 set, 0x10 makes the frame a dup, even beside 0x20; 0x20 without 0x10 makes it
    // a pause; with neither it is a break, whatever the upper bits say. Without 0x01, 0xC0 is
    // skipped, 0x40 is added, and 0x30 counts nowhere.
    const std::pair<uint32_t, std::wstring> cases[] = {
        {0x01, L"breaks"}, {0xC1, L"breaks"},  {0x11, L"dups"},  {0x31, L"dups"},
        {0x21, L"pauses"}, {0xC0, L"skipped"}, {0x40, L"added"}, {0x30, L""},
    };
    for (const auto& [flags, counted] : cases) {
        // Puts all five counts back to 0, so that each case sees one frame only.
        m_node->SetAttribute(L"reset", true);
        SendFlagged(flags);
        for (const wchar_t* key : {L"breaks", L"dups", L"pauses", L"skipped", L"added"})
            EXPECT_EQ(Number(key), key == counted ? 1 : 0) << key << " with flags " << flags;
    }
    EXPECT_EQ(Text(L"live"), L"false");
}

TEST_F(Stat, GapInTimeIsATimeBreakUnlessTheFrameIsFlaggedAsABreak) {
    Send(Next());
    // A gap of a single tick is enough.
    m_start += 1;
    Send(Next());
    EXPECT_EQ(Number(L"time_breaks"), 1);

    m_start += 3600 * kTicksPerSecond;
    SendFlagged(kFrameBreak, {1, 2, 3, 4, kTimecodeBase30 | kTimecodeDropFrame});
    EXPECT_EQ(Number(L"time_breaks"), 1);
    // The flagged break starts this measure anew; otherwise the jump of an hour would show as some
    // 3,600,000 ms.
    EXPECT_LE(Number(L"vt_sync"), 0.001);
    const std::wregex dateAndTimecode(LR"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d(\.\d{3})? \(TC:01:02:03;04\))");
    EXPECT_TRUE(std::regex_match(Text(L"break.latest_time"), dateAndTimecode)) << Text(L"break.latest_time");
}

TEST_F(Stat, TimecodeMayRepeatOrAdvanceByOne) {
    const auto at = [](int _seconds, int _frames) { return MTimecode{10, 0, _seconds, _frames, kTimecodeBase25}; };
    // At 25 frames a second 10:00:01:00 directly follows 10:00:00:24, and going from no timecode
    // to one is no break either.
    for (const MTimecode& timecode : {kNoTimecode, at(0, 24), at(0, 24), at(1, 0)}) SendFlagged(0, timecode);
    EXPECT_EQ(Number(L"tc_breaks"), 0);

    SendFlagged(0, at(1, 2));
    EXPECT_EQ(Number(L"tc_breaks"), 1);
    EXPECT_EQ(Text(L"tc_break"), L"10:00:01:00 -> 10:00:01:02");
}

TEST_F(Stat, HardwareTimeBreaksAbove190PerCentOfAFrame) {
    m_start = 0;
    // The first step is 760,000 ticks, exactly 190 per cent of 400,000, and does not count. The -1
    // is passed over, so the last time is compared with 5,760,000 and is one tick too far.
    for (const int64_t hardwareTime : {5'000'000, 5'760'000, -1, 6'520'001}) {
        EXPECT_EQ(Text(L"hw_breaks"), kAbsent);
        const Frame frame = Next();
        test::SetNumber(frame, L"hwtm", hardwareTime);
        Send(frame);
    }
    EXPECT_EQ(Number(L"hw_breaks"), 1);
    // The fourth frame starts at 120 ms, as the test began at 0, and its hardware time is 652.0001
    // ms.
    EXPECT_DOUBLE_EQ(Number(L"vh_sync"), 120 - 652.0001);
}

// The checked build traps on an overflow.
TEST_F(Stat, AbsurdTimesAreOnlyCounted) {
    for (const int64_t start : {INT64_MAX, INT64_MIN, int64_t{-1}, INT64_MAX}) {
        const Frame frame = Next();
        // The complement puts the end at the opposite extreme: a start of INT64_MAX ends at
        // INT64_MIN, so a plain subtraction of the two would overflow. A start of -1 ends at 0.
        test::SetTime(frame, {start, ~start, {INT_MAX, INT_MIN, INT_MAX, INT_MAX, kTimecodeBase30}});
        test::SetNumber(frame, L"hwtm", INT64_MAX);
        Send(frame);
    }
    EXPECT_EQ(Number(L"video_frames"), 4);
}

TEST_F(Stat, ColourTextsFollowTheFrameAndHdrNeedsADeepLayout) {
    // The 8-bit layout comes between the two deep ones, so the HDR text of the frame before has to
    // be removed, not merely left unwritten.
    for (const uint32_t fourCC : {kFourCC_v210, kFourCC_UYVY, kFourCC_r210}) {
        const Frame frame = Next({}, {eMVF_PAL, fourCC});
        test::SetText(frame, L"v_colors", L"bt2020");
        test::SetText(frame, L"v_hdr", L"hlg");
        Send(frame);
        EXPECT_EQ(Text(L"v_colors"), L"bt2020");
        EXPECT_EQ(Text(L"v_hdr"), fourCC == kFourCC_UYVY ? kAbsent : L"hlg");
    }
    Send(Next({}, {eMVF_PAL, kFourCC_v210}));
    EXPECT_EQ(Text(L"v_colors"), kAbsent);
    EXPECT_EQ(Text(L"v_hdr"), kAbsent);

    Send(Next({}, {}));
    EXPECT_EQ(Text(L"video"), L"no_video");
    EXPECT_EQ(Text(L"video_frames"), kAbsent);
}

TEST_F(Stat, LevelsComeFromTheirPlacesInThePropertyBlock) {
    const std::pair<const wchar_t*, int> offsets[] = {
        {L"audio.lufs_output_M", 0x5D0},       {L"audio.lufs_output_S", 0x5D4},  {L"audio.lufs_output_I", 0x5D8},
        {L"audio.lufs_input_TP", 0x1DC},       {L"audio.lufs_input_LRA", 0x1D0}, {L"audio.lufs_input_LRA_low", 0x1D4},
        {L"audio.lufs_input_LRA_high", 0x1D8}, {L"audio.input_rms_ch0", 0x144},  {L"audio.input_vu_ch0", 0x44},
        {L"audio.input_vu_peak_ch0", 0xC4},    {L"audio.output_rms_ch0", 0x550}, {L"audio.output_vu_ch0", 0x450},
        {L"audio.output_vu_peak_ch0", 0x4D0},
    };
    const Frame frame = Next();
    AVProps props = test::InfoOf(frame).props;
    props.inputLevels.loudnessShortTerm = -23;
    for (const auto& [key, offset] : offsets) {
        // Each level is its own offset as a number, such as 1488 at 0x5D0. The values all differ
        // and a float holds them exactly, so a level read from the wrong place shows.
        const auto level = static_cast<float>(offset);
        std::memcpy(reinterpret_cast<char*>(&props) + offset, &level, sizeof(level));
    }
    test::SetProps(frame, props);

    Send(frame);
    // A frame with audio but no levels set leaves the published ones standing; only the frame
    // without audio below takes them away.
    Send(Next());
    for (const auto& [key, offset] : offsets) EXPECT_EQ(Number(key), offset) << key;

    Send(Next({}));
    EXPECT_EQ(Text(L"audio"), L"no_audio");
    for (const auto& [key, offset] : offsets) EXPECT_EQ(Text(key), kAbsent) << key;
}

TEST_F(Stat, DescribesAttachedFramesAndAddsUpPackets) {
    const Frame frame = Next();
    const Frame preview = Next({});
    m_runtime.Attach(frame.Get(), L"preview", preview.Get());
    // Sent twice, this gives 6,000,000,000 bytes, more than 32 bits can hold.
    m_runtime.AttachStream(frame.Get(), L"a", eMSK_Subtitles, 3'000'000'000, L"eng");
    m_runtime.AttachStream(frame.Get(), L"b", eMSK_Data, 0);
    m_runtime.AttachStream(frame.Get(), L"c", eMSK_Empty, 10);
    m_runtime.AttachStream(frame.Get(), L"d", eMSK_Audio, 10);
    // The preview has no audio, so this leftover must go.
    m_node->SetAttribute(L"preview.audio", L"stale");

    Send(frame);
    Send(frame);

    EXPECT_EQ(Text(L"preview.video"), VidProps2DebugStr(test::InfoOf(preview).props.video));
    EXPECT_EQ(Text(L"packets.sub"), L"2");
    EXPECT_EQ(Text(L"packets.bytes_sub"), L"6000000000");
    EXPECT_EQ(Text(L"packets.tag_sub"), L"eng");
    EXPECT_EQ(Text(L"packets.bytes_audio"), L"20");
    for (const wchar_t* key : {L"preview.audio", L"packets.data", L"packets.empty", L"packets.tag_audio"})
        EXPECT_EQ(Text(key), kAbsent) << key;
}

TEST_F(Stat, DebugSwitchCountsEachDropToSilenceOnce) {
    constexpr int16_t x = 0x0101;
    const Shorts sound(8, x);
    const Shorts gap{x, x, 0, 0, 0, 0, x, x};
    Send(Next(sound));
    Send(Next(gap));
    EXPECT_EQ(Number(L"audio_breaks"), 0);

    m_root->SetAttributeByPath(L"object::stat.debug", true);
    // The second value is the running total. Silence before any sound is no drop, nor are three
    // zeros in a row; four are, wherever they start. Silence that runs on into the next frames
    // belongs to the same drop, so the total stays at 2 until sound has come back. A wholly silent
    // frame after sound counts even with two samples.
    const std::pair<Shorts, int> frames[] = {
        {Shorts(8), 0},
        {sound, 0},
        {{x, 0, 0, 0, x, 0, 0, 0}, 0},
        {gap, 1},
        {{x, x, x, x, 0, 0, 0, 0}, 2},
        {Shorts(8), 2},
        {{0, 0, 0, 0, x, x, x, x}, 2},
        {Shorts(2), 3},
        {sound, 3},
    };
    for (const auto& [audio, breaks] : frames) {
        Send(Next(audio));
        EXPECT_EQ(Number(L"audio_breaks"), breaks) << testing::PrintToString(audio);
    }

    // The samples hold a gap that would count on an ordinary frame, yet the total stays at 3.
    const Frame foreign = Next(gap);
    m_runtime.MakeForeign(foreign.Get());
    Send(foreign);
    EXPECT_EQ(Number(L"audio_breaks"), 3);
}

TEST_F(Stat, DebugSwitchesPublishTheTone) {
    Shorts tone;
    // A cycle is 48 samples, so 1920 hold 40 whole ones, and the same samples sent again carry the
    // tone on without a jump.
    for (const float sample : test::Sine(1000, 48000, 1920, 16384)) tone.push_back(static_cast<int16_t>(sample));
    m_root->SetAttributeByPath(L"object::stat.debug_tone", 1000);
    Send(Next(tone));
    EXPECT_EQ(Text(L"debug_tone.count"), kAbsent);

    m_root->SetAttributeByPath(L"object::stat.debug", true);
    for (const Shorts& audio : {tone, tone, Shorts(1920), Shorts(1920)}) Send(Next(audio));

    // Four frames were sent with both switches on; the fifth is the one before, which was measured
    // but not yet published.
    EXPECT_EQ(Number(L"debug_tone.count"), 5);
    EXPECT_NEAR(Number(L"debug_tone.max"), 600, 1);
    EXPECT_EQ(Number(L"debug_tone.min"), 0);
}

}  // namespace
}  // namespace kx
