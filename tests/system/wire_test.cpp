// What leaves an output goes out once: a picture may repeat, its cue and its caption bytes never do.
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;
using Bytes = std::vector<uint8_t>;
using Pair = std::array<uint8_t, 2>;

constexpr int kCdp = 0x6101;
constexpr int kCue = 0x4107;

constexpr const wchar_t* kCueText =
    L"<SCTE104><multiple_operation_message><ops><op><opID>257</opID><data><splice_request_data>"
    L"<splice_insert_type>1</splice_insert_type><splice_event_id>305419896</splice_event_id>"
    L"<unique_program_id>1</unique_program_id><pre_roll_time>4000</pre_roll_time><break_duration>300</break_duration>"
    L"<avail_num>0</avail_num><avails_expected>0</avails_expected><auto_return_flag>1</auto_return_flag>"
    L"</splice_request_data></data></op></ops></multiple_operation_message></SCTE104>";

// "AB", "CD", "EF" with odd parity.
constexpr Pair kLetters[] = {{0xC1, 0xC2}, {0x43, 0xC4}, {0x45, 0x46}};

struct Wire {
    int cues = 0;
    std::vector<Pair> pairs;  // of field 1, from the CDPs
};

// Every frame that left, repeated ones included.
Wire WhatWentOut(const std::vector<ntv2sim::Frame>& _frames) {
    Wire wire;
    for (const ntv2sim::Frame& frame : _frames) {
        const Bytes& bytes = frame.ancillary[0];
        for (auto at = bytes.begin(); at + 6 < bytes.end(); at += 7 + at[5]) {
            const int identifiers = at[3] << 8 | at[4];
            const Bytes payload(at + 6, at + 6 + at[5]);
            if (identifiers == kCue) ++wire.cues;
            if (identifiers != kCdp) continue;
            // The triplets begin behind the header and the section's two bytes.
            for (size_t triplet = 9; triplet + 3 <= payload.size(); triplet += 3) {
                const Pair pair{payload[triplet + 1], payload[triplet + 2]};
                if (payload[triplet] == 0xFC && pair != Pair{0x80, 0x80}) wire.pairs.push_back(pair);
            }
        }
    }
    return wire;
}

TEST(Wire, StoppedOutputSendsTheLastCueAndCaptionsOnce) {
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"cc_output", L"4");
    station.rig.Record(Sdi(1));
    for (const Pair& letters : kLetters) {
        const Frame frame = station.runtime.MakeFrame(eMVF_HD1080_5994i);
        SetBlob(frame, L"C608", {letters[0], letters[1], 0x80, 0x80});
        if (&letters == &kLetters[2]) SetText(frame, L"SCTE-104", kCueText);
        const uint64_t transfers = station.rig.Status(NTV2_CHANNEL1).transfers;
        ASSERT_EQ(playout.Put(frame.Get()), S_OK);
        ASSERT_TRUE(station.rig.WaitForTransfers(NTV2_CHANNEL1, transfers + 1));
        station.rig.Step();
    }
    playout.Close();
    station.rig.Step(20);

    const std::vector<ntv2sim::Frame> frames = station.rig.TakeRecorded(Sdi(1));
    EXPECT_TRUE(station.rig.Look(Sdi(1)).has_value());
    const Wire wire = WhatWentOut(frames);
    EXPECT_EQ(wire.cues, 1);
    EXPECT_EQ(wire.pairs, std::vector<Pair>(std::begin(kLetters), std::end(kLetters)));
}

}  // namespace
}  // namespace kx::test
