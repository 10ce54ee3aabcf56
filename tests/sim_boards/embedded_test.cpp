/*
 * Checks that sound, timecodes and ancillary packets travel with the picture into the host's frame
 * or out on a connector. A test either loops channel 1 back into channel 2 with Loop, or feeds one
 * input from a generator through CaptureFrom. It then reads the result from the frame that Receive
 * returns, or straight off an output with Look. The expected values come from the generator's own
 * sample function or from markers that the test put into the frames it sent.
 */
#include <algorithm>

#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

// Ten bytes that stand for one packet; the tests compare them unparsed, and the count of captured
// bytes must be exactly this size.
const Bytes kCaption = {0xFF, 0xA0, 0x0C, 0x61, 0x02, 0x03, 0x8C, 0x94, 0x2C, 0xB2};

// Fills up with zeros to the 32 bytes that a received packet buffer has here, so an empty argument
// gives the buffer of a frame without packets.
Bytes Padded(Bytes _bytes) {
    _bytes.resize(32);
    return _bytes;
}

// An empty vector is not silence, so a frame that arrives without any samples fails the check
// instead of passing it.
bool IsSilence(const std::vector<int32_t>& _samples) {
    return !_samples.empty() && std::ranges::count(_samples, 0) == std::ssize(_samples);
}

// Channels count from 0 and connectors from 1, so NTV2_CHANNEL3 listens to Sdi(3). The frame store
// takes the generator's own format, and the input starts last, when signal and store are both
// there.
void CaptureFrom(Workbench& _bench, NTV2Channel _channel, const Generator& _generator) {
    _bench.rig.Generate(Sdi(_channel + 1), _generator);
    _bench.SetUpStores(_channel, 1, _generator.format);
    _bench.StartInput(_channel);
}

// At 30000/1001 frames a second, 48 kHz gives 1601.6 samples a frame, so single frames differ in
// length and only five together make a whole number, 8008. Joining five frames shows a sample lost
// or repeated at any border between them.
TEST(Embedded, GeneratedAudioIsUnbrokenAtAFractionalRate) {
    Workbench bench;
    CaptureFrom(bench, NTV2_CHANNEL3, {NTV2_FORMAT_525_5994});
    std::vector<int32_t> heard;
    for (int frame = 0; frame < 5; ++frame) {
        const std::vector<int32_t>& audio = bench.Receive(NTV2_CHANNEL3).audio;
        heard.insert(heard.end(), audio.begin(), audio.end());
    }
    // The system takes 8 of the 16 channels, from frame 1 on.
    ASSERT_EQ(heard.size(), 8008U * 8);
    // Frame 0 has 1602 samples and is not captured, so the first sample heard is number 1602.
    // Samples are interleaved by channel: i = 17 is channel 1 of sample 1604.
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], Generator::Sample(1602 + i / 8, i % 8)) << i;
}

// Each case changes one setting on a fresh board, on the capturing side (audio system 2) or on the
// sending side (the embedder of output 1). The sample count follows the capturing system alone, so
// it stays right even where the sound itself must not arrive.
TEST(Embedded, AudioFollowsItsSystemAndEmbedder) {
    struct Case {
        const char* name;
        void (*change)(CNTV2Card&);
        size_t samples;
        bool heard;
    };
    // At 25 frames a second a frame has 1920 samples for each channel at 48 kHz and 3840 at 96
    // kHz. With a different rate on the two sides the buffer has the larger size, but none of the
    // marker.
    const Case cases[] = {
        {"as set up", [](CNTV2Card&) {}, size_t{1920} * 8, true},
        {"more channels in", [](CNTV2Card& _card) { _card.SetNumberAudioChannels(16, NTV2_AUDIOSYSTEM_2); },
         size_t{1920} * 16, true},
        {"other rate in", [](CNTV2Card& _card) { _card.SetAudioRate(NTV2_AUDIO_96K, NTV2_AUDIOSYSTEM_2); },
         size_t{3840} * 8, false},
        {"embedder off", [](CNTV2Card& _card) { _card.SetSDIOutputAudioEnabled(NTV2_CHANNEL1, false); },
         size_t{1920} * 8, false},
        {"other system out", [](CNTV2Card& _card) { _card.SetSDIOutputAudioSystem(NTV2_CHANNEL1, NTV2_AUDIOSYSTEM_3); },
         size_t{1920} * 8, false},
        {"other input",
         [](CNTV2Card& _card) {
             _card.SetAudioSystemInputSource(NTV2_AUDIOSYSTEM_2, NTV2_AUDIO_HDMI, NTV2_EMBEDDED_AUDIO_INPUT_VIDEO_2);
         },
         size_t{1920} * 8, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Workbench bench;
        // The ring is left unstarted so that both frames are queued before the first one plays.
        bench.Loop(kSd, kYcbcr, Ring::Initialised);
        test.change(bench.card);
        // Sent before the start, its sound plays with it.
        HostFrame frame;
        frame.audio.assign(size_t{1920} * 8, 0x12345600);
        ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
        // The second frame is silent, so a marker found in it would be sound that came a frame
        // late or was played twice.
        frame.audio.assign(size_t{1920} * 8, 0);
        ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
        ASSERT_TRUE(bench.card.AutoCirculateStart(NTV2_CHANNEL1));
        bench.rig.Step();

        const std::vector<int32_t>& audio = bench.Receive(NTV2_CHANNEL2).audio;
        EXPECT_EQ(audio.size(), test.samples);
        // The sender fills eight channels in every case. With 16 channels captured the marker
        // still counts 1920 * 8 times, and the other eight channels must not hold it.
        EXPECT_EQ(std::ranges::count(audio, 0x12345600), test.heard ? 1920 * 8 : 0);
        EXPECT_TRUE(IsSilence(bench.Receive(NTV2_CHANNEL2).audio)) << "the next frame's sound follows";
    }
}

// Sends input 1 to an SDI and an HDMI output at once. Without loop-back the outputs carry silence
// in place of the input's sound; with it they carry the generator's samples, cut to the 16
// channels of SDI or the 8 set for HDMI.
TEST(Embedded, LoopedBackAudioLeavesWithAsManyChannelsAsItsConnectorHas) {
    Workbench bench(DEVICE_ID_IO4KPLUS);
    CaptureFrom(bench, NTV2_CHANNEL1, {kHd});
    bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, true);
    bench.card.SetNumberAudioChannels(16);
    bench.card.SetHDMIOutAudioChannels(NTV2_HDMIAudio8Channels);
    bench.Connect({{NTV2_XptSDIOut2Input, NTV2_XptSDIIn1}, {NTV2_XptHDMIOutInput, NTV2_XptSDIIn1}});
    // An output without a signal gives an empty vector, which fails the size checks below.
    const auto soundOn = [&](Connector _output) { return bench.rig.Look(_output).value_or(Frame()).audio.samples; };
    EXPECT_EQ(soundOn(Sdi(2)), std::vector<int32_t>(size_t{1920} * 16));

    bench.card.SetAudioLoopBack(NTV2_AUDIO_LOOPBACK_ON);
    for (const auto& [output, channels] : {std::pair{Sdi(2), 16}, std::pair{Hdmi(1), 8}}) {
        const std::vector<int32_t> sound = soundOn(output);
        ASSERT_EQ(std::ssize(sound), 1920 * channels);
        // The same index means different samples on the two outputs: i = 17 is channel 1 of sample
        // 1 with 16 channels, but channel 1 of sample 2 with 8.
        for (int i = 0; i < std::ssize(sound); ++i) ASSERT_EQ(sound[i], Generator::Sample(i / channels, i % channels));
    }
}

TEST(Embedded, TimecodeTravelsInItsConnectorsSlots) {
    Workbench bench;
    bench.Loop(kSd);
    // Input 3 gets a timecode in its LTC only, so channel 2's transfer also shows that slots of
    // other connectors are filled.
    bench.rig.Generate(
        Sdi(3), {.format = kSd, .edit = [](uint32_t, Frame& _frame) { _frame.timecodes.ltc = NTV2_RP188(0, 33, 0); }});
    HostFrame frame;
    // AJA's driver plays a transfer's main VITC, embedded LTC and analog LTC, but not the second field's slots.
    frame.transfer.SetOutputTimeCodes(
        {{NTV2_TCINDEX_SDI1, NTV2_RP188(0, 11, 0)}, {NTV2_TCINDEX_SDI1_2, NTV2_RP188(0, 22, 0)}});
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    bench.rig.Step(2);

    // The slot names the connector the timecode came in on, not the one it was sent from: what was
    // set for SDI1 is found under SDI2, at the far end of the loop.
    const auto received = [&](NTV2TCIndex _slot) {
        NTV2_RP188 timecode;
        bench.Receive(NTV2_CHANNEL2).transfer.GetInputTimeCode(timecode, _slot);
        return timecode;
    };
    EXPECT_EQ(received(NTV2_TCINDEX_SDI2).fLo, 11U);
    EXPECT_EQ(received(NTV2_TCINDEX_SDI3_LTC).fLo, 33U);
    EXPECT_FALSE(received(NTV2_TCINDEX_SDI1).IsValid());
    EXPECT_FALSE(received(NTV2_TCINDEX_SDI2_2).IsValid());

    // With the bypass on, output 1 repeats input 1, which has none.
    bench.card.WriteRegister(kRegRP188InOut1DBB, 1, 0x800000, 23);
    bench.rig.Step();
    EXPECT_FALSE(received(NTV2_TCINDEX_SDI2).IsValid());
}

// The count of captured bytes tells what is new, not the buffer. The first frame brings 10 bytes;
// the second brings 0 and leaves the old caption standing in the host's memory, so a reader that
// ignores the count would see it twice.
TEST(Embedded, PacketsArriveOverWhatTheBufferHeld) {
    Workbench bench;
    bench.Loop(kSd);
    HostFrame frame;
    frame.packets = Padded(kCaption);
    ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL1));
    bench.Show(NTV2_CHANNEL1, {});

    for (const size_t fresh : {kCaption.size(), size_t{0}}) {
        const HostFrame& received = bench.Receive(NTV2_CHANNEL2);
        EXPECT_EQ(received.transfer.GetCapturedAncByteCount(), fresh);
        EXPECT_EQ(received.packets, Padded(kCaption));
    }
}

// Here the second frame has no packet either, but the buffer comes back as zeros on both models,
// unlike in the test above. The old board returns zeros for the first frame too, although its
// signal carries the packet.
TEST(Embedded, AnIpBoardRewritesThePacketBufferAndAnOldBoardHasNoPackets) {
    for (const auto& [model, first] :
         {std::pair(DEVICE_ID_KONAIP_2110, kCaption), std::pair(DEVICE_ID_CORVID24, Bytes())}) {
        Workbench bench(model);
        CaptureFrom(bench, NTV2_CHANNEL1, {.format = kSd, .edit = [](uint32_t _number, Frame& _frame) {
                                               // Number 1 is the first frame that is captured, as
                                               // number 0 is over before the ring takes one.
                                               if (_number == 1) _frame.ancillary[0] = kCaption;
                                           }});
        EXPECT_EQ(bench.Receive(NTV2_CHANNEL1).packets, Padded(first));
        EXPECT_EQ(bench.Receive(NTV2_CHANNEL1).packets, Padded({}));
    }
}

}  // namespace
}  // namespace ntv2sim::test
