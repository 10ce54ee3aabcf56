/*
 * Plays frames that carry captions, timecodes and cues through a Player, and reads back what the
 * simulated board sends on its outputs. PacketsOn splits an output's raw ancillary bytes into
 * packets, which the tests compare by line, identifiers and payload. Settings can change between
 * frames of one Player, and several tests depend on the order of their frames, because clearing
 * captions, counting packets and owning the LTC output carry over from one frame to the next.
 */
#include <algorithm>
#include <numeric>

#include "playout/player.h"
#include "support/cue.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

struct Packet {
    int line;
    int identifiers;  // DID and SDID
    Bytes payload;

    bool operator==(const Packet&) const = default;
};

constexpr int kPair = 0x6102;

std::vector<Packet> PacketsOn(Studio& _studio, int _output, int _field = 1) {
    const Bytes bytes = _studio.On(Sdi(_output)).ancillary[_field - 1];
    std::vector<Packet> packets;
    // A packet has 7 bytes besides its payload: six in front, with the payload's length in the
    // last of them, and one behind. The line is split into a high part and seven low bits, so 4
    // and 59 make 4 * 128 + 59 = 571. The loop relies on the bytes being whole packets.
    for (auto at = bytes.begin(); at < bytes.end(); at += 7 + at[5]) {
        packets.push_back({(at[1] & 0xF) << 7 | at[2], at[3] << 8 | at[4], {at + 6, at + 6 + at[5]}});
    }
    return packets;
}

bool Contains(const Packet& _packet, const Bytes& _bytes) {
    const Bytes& payload = _packet.payload;
    return std::search(payload.begin(), payload.end(), _bytes.begin(), _bytes.end()) != payload.end();
}

Frame Captioned(const Studio& _studio, eMVideoFormat _format, uint32_t _flags = 0) {
    Frame frame = _studio.runtime.MakeFrame(_format);
    // These are two caption pairs, one for each field of the frame: C1 C2 and 43 C4.
    SetBlob(frame, L"C608", {0xC1, 0xC2, 0x43, 0xC4});
    SetTime(frame, {.flags = _flags});
    return frame;
}

// On every LTC output that the board has.
TEST(PlayoutAncillary, TimecodeIsOnTheChannelsOwnOutputAndOnLtc) {
    const struct {
        NTV2DeviceID model;
        int device;
        std::vector<NTV2TCIndex> ltc;
    } cases[] = {
        {DEVICE_ID_CORVID88, 5, {NTV2_TCINDEX_LTC1}},
        {DEVICE_ID_CORVID24, 1, {NTV2_TCINDEX_LTC1, NTV2_TCINDEX_LTC2}},
    };
    for (const auto& [model, device, ltc] : cases) {
        SCOPED_TRACE(model);
        Studio studio(model);
        const Player player(studio.rig, device);
        const Frame frame = studio.runtime.MakeFrame(eMVF_NTSC);
        SetTime(frame, {.timecode = {12, 34, 56, 7}});
        player.Show(frame);
        // Devices count from 0 and SDI outputs from 1, so device 5 plays on output 6.
        const ntv2sim::Timecodes sent = studio.On(Sdi(device + 1)).timecodes;
        std::vector<NTV2_RP188> codes = {sent.vitc, sent.ltc};
        for (const NTV2TCIndex slot : ltc) codes.push_back(studio.rig.OutputTimecode(slot));
        for (const NTV2_RP188& code : codes) {
            EXPECT_STREQ(CRP188(code, kTCFormat30fpsDF).GetRP188CString(), "12:34:56;07");
        }
        // Neither device plays on the first output, so its timecode must have been left alone.
        EXPECT_FALSE(studio.rig.OutputTimecode(NTV2_TCINDEX_SDI1).IsValid());
    }
}

// A board has one LTC output for all its channels, which a reader would see carry the timecodes of all that play by
// turns. It is the first playout's until its stop, and then that of one that plays on.
TEST(PlayoutAncillary, LtcCarriesTheTimecodeOfOnePlayoutAtATime) {
    Studio studio;
    const Player first(studio.rig, 0);
    const Player second(studio.rig, 2);
    const auto show = [&](const Player& _player, int _hours) {
        const Frame frame = studio.Picture();
        SetTime(frame, {.timecode = {_hours, 0, 0, 0}});
        _player.Show(frame);
    };
    const auto ltc = [&] {
        return std::string(CRP188(studio.rig.OutputTimecode(NTV2_TCINDEX_LTC1), kTCFormat25fps).GetRP188CString());
    };
    show(first, 1);
    show(second, 2);
    // Both frames have to reach the outputs before the check, or the second playout would merely
    // not have had its turn yet.
    studio.rig.Step(2);
    EXPECT_EQ(ltc(), "01:00:00:00");
    first->DeviceClose();
    show(second, 3);
    // The second asks again within a second of frames.
    for (int frame = 0; frame < 30 && ltc() != "03:00:00:00"; ++frame)
        ASSERT_TRUE(studio.rig.StepWhenWaiting(NTV2_CHANNEL3));
    EXPECT_EQ(ltc(), "03:00:00:00");
    // The first playout starts again here, but having let go of the LTC output it has no claim to
    // get it back.
    show(first, 4);
    studio.rig.Step(2);
    EXPECT_EQ(ltc(), "03:00:00:00");
}

TEST(PlayoutAncillary, CaptionsTakeTheFormsThatAreAskedFor) {
    // The forms are bits that add up: 4 and 2 bring one CDP each, and 1 brings the two bare pairs.
    // HD has no bare pairs even when all bits are set.
    const struct {
        eMVideoFormat format;
        const wchar_t* forms;
        int cdps;
        bool pairs;
    } cases[] = {{eMVF_NTSC, L"7", 2, true}, {eMVF_NTSC, L"4", 1, false}, {eMVF_NTSC, L"2", 1, false},
                 {eMVF_NTSC, L"1", 0, true}, {eMVF_NTSC, L"0", 0, false}, {eMVF_HD1080_5994i, L"7", 2, false}};
    Studio studio;
    const Player player(studio.rig, 1, {{L"cc_line_sdi", L"11"}});
    for (const auto& [format, forms, cdps, pairs] : cases) {
        SCOPED_TRACE(forms);
        player.Set(L"cc_output", forms);
        player.Show(Captioned(studio, format));
        const std::vector<Packet> packets = PacketsOn(studio, 2);
        ASSERT_EQ(std::ssize(packets), cdps + (pairs ? 2 : 0));
        // CDPs come first in the output, and the bare pairs follow at the index cdps.
        for (const Packet& packet : std::span(packets).first(cdps)) {
            EXPECT_EQ(packet.line, 11);
            EXPECT_EQ(packet.identifiers, kCdp);
            // Inside a CDP a marker byte precedes each pair, FC for the first field and FD for the
            // second.
            EXPECT_TRUE(Contains(packet, {0xFC, 0xC1, 0xC2, 0xFD, 0x43, 0xC4}));
            // The last byte of a CDP is a checksum that brings the sum of all its bytes to a
            // multiple of 256.
            EXPECT_EQ(std::accumulate(packet.payload.begin(), packet.payload.end(), 0) % 256, 0);
        }
        if (!pairs) continue;
        // The pairs take the two lines after the 11 that is set for the CDPs. Their first bytes
        // differ in the top bit alone, which is set for the first field.
        EXPECT_TRUE(packets[cdps] == (Packet{12, kPair, {0x8C, 0xC1, 0xC2}}));
        EXPECT_TRUE(packets[cdps + 1] == (Packet{13, kPair, {0x0C, 0x43, 0xC4}}));
    }
}

// Its bytes, without their parity bits, are zeros, which the log shows in letters.
TEST(PlayoutAncillary, NullPairIsLoggedAsText) {
    Studio studio;
    const OpenLog log;
    const Player player(studio.rig, 0, {{L"cc_output", L"7"}});
    Frame frame = studio.runtime.MakeFrame(eMVF_NTSC);
    // 0x80 is a zero with its parity bit set. The log shows the raw value 128 and then the
    // character without that bit.
    SetBlob(frame, L"C608", {0x80, 0x80, 0x80, 0x80});
    player.Show(frame);

    EXPECT_EQ(log.FirstNonText(), std::string::npos) << testing::PrintToString(log.Text());
    EXPECT_TRUE(log.Contains("SEND CC608(ANC):128,128=[\\x00,\\x00]")) << log.Text();
}

TEST(PlayoutAncillary, PacketGoesWithTheFieldThatHasItsLine) {
    const struct {
        eMVideoFormat format;
        int line;
        int field;
    } cases[] = {{eMVF_NTSC, 21, 1}, {eMVF_NTSC, 275, 2}, {eMVF_HD1080_5994i, 571, 2}, {eMVF_HD720_5994p, 748, 1}};
    Studio studio;
    const Player player(studio.rig, 0, {{L"cc_output", L"4"}});
    for (const auto& [format, line, field] : cases) {
        SCOPED_TRACE(line);
        player.Set(L"cc_line_sdi", std::to_wstring(line).c_str());
        player.Show(Captioned(studio, format));
        const std::vector<Packet> packets = PacketsOn(studio, 1, field);
        ASSERT_EQ(packets.size(), 1U);
        EXPECT_EQ(packets[0].line, line);
    }
}

TEST(PlayoutAncillary, OnlyATrueBreakClearsCaptionsAndTakesTwoFrames) {
    Studio studio;
    const Player player(studio.rig);
    // The frames form one sequence. A break on the very first frame or on a duplicate clears
    // nothing. The third frame is a true break, so it and the plain frame after it carry clearing
    // pairs in place of their own captions, which return with the fifth.
    for (const auto& [flags, pair] : {std::pair<uint32_t, Bytes>{kFrameBreak, {0xC1, 0xC2}},
                                      {kFrameBreak | kFrameDuplicate, {0xC1, 0xC2}},
                                      {kFrameBreak, {0x94, 0x2E}},
                                      {0, {0x94, 0x2C}},
                                      {0, {0xC1, 0xC2}}}) {
        player.Show(Captioned(studio, eMVF_NTSC, flags));
        const std::vector<Packet> packets = PacketsOn(studio, 1);
        ASSERT_EQ(packets.size(), 4U);
        // The fourth packet holds the second field's bare pair, so the first field's bytes are not
        // looked for in it.
        for (const Packet& packet : std::span(packets).first(3)) EXPECT_TRUE(Contains(packet, pair));
    }
}

// The clearing CDPs after a break go on with the sequence of the frames' own CDPs, which goes on after them.
TEST(PlayoutAncillary, ClearingCdpsKeepTheSequenceOfCdpsUnbroken) {
    Studio studio;
    const Player player(studio.rig, 0, {{L"cc_output", L"6"}});
    // The break and the frame after it both carry clearing CDPs and use the numbers 1 and 2, so
    // the next captions continue with 3.
    for (const auto& [flags, counter] : {std::pair<uint32_t, int>{0, 0}, {kFrameBreak, 1}, {0, 2}, {0, 3}, {0, 4}}) {
        player.Show(Captioned(studio, eMVF_NTSC, flags));
        const std::vector<Packet> packets = PacketsOn(studio, 1);
        ASSERT_EQ(packets.size(), 2U);
        ASSERT_EQ(packets[0].identifiers, kCdp);
        // The sequence number takes two bytes with the high one first.
        EXPECT_EQ(packets[0].payload.at(5) << 8 | packets[0].payload.at(6), counter);
    }
}

TEST(PlayoutAncillary, CueGoesOutOnceAndBrokenItemsAreLeftOut) {
    Studio studio;
    const Player player(studio.rig);
    const Frame cued = studio.Picture();
    SetText(cued, L"SCTE-104", CueText(L"line='10'"));
    // This CDP ends right after its start, so it is left out while the cue on the same frame still
    // goes out.
    SetBlob(cued, L"C708", {'c', 'c', 'd', 'p', 0x96, 0x69, 0xFF});
    player.Show(cued);
    const std::vector<Packet> packets = PacketsOn(studio, 1);
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].line, 10);
    EXPECT_EQ(packets[0].identifiers, kCue);
    EXPECT_TRUE(Contains(packets[0], {0x01, 0x12, 0x34, 0x56, 0x78}));

    // The cue text breaks off in the middle of a tag. No packet may result, not even the earlier
    // cue again, and the picture has to be shown all the same.
    const Frame broken = studio.Picture(eMVF_PAL, 0, 2);
    SetText(broken, L"SCTE-104", L"<SCTE104><multiple");
    player.Show(broken);
    EXPECT_TRUE(PacketsOn(studio, 1).empty());
    EXPECT_TRUE(studio.Shows(Sdi(1), broken));
}

TEST(PlayoutAncillary, KeyOutputDoesNotRepeatAnEarlierPlayoutsPackets) {
    Studio studio;
    // This Player has no name and is gone at the end of the statement, after its captions went out
    // on the second output. The next one uses that output for its key, with its own packets turned
    // off, so anything found there would be left over.
    Player(studio.rig, 1).Show(Captioned(studio, eMVF_NTSC));
    const Player player(studio.rig, 0, {{L"keying", L"external-key1"}, {L"output.vanc", L"false"}});
    player.Show(Captioned(studio, eMVF_NTSC));
    EXPECT_TRUE(PacketsOn(studio, 1).empty());
    EXPECT_TRUE(PacketsOn(studio, 2).empty());
}

}  // namespace
}  // namespace kx::test
