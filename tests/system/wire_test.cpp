// What leaves an output goes out once: a picture may repeat, its cue and its caption bytes never do, and its sound
// stays with it.
#include <algorithm>
#include <atomic>
#include <bit>
#include <thread>
#include <vector>

#include "support/cue.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;
using Bytes = std::vector<uint8_t>;
using Pair = std::array<uint8_t, 2>;

// CEA-608 bytes have odd parity.
constexpr uint8_t WithParity(char _letter) {
    const auto byte = static_cast<uint8_t>(_letter);
    return std::popcount(byte) % 2 == 0 ? byte | 0x80 : byte;
}

// Field 1 spells the alphabet, two letters in each frame.
Pair LettersOf(int _frame) {
    return {WithParity(static_cast<char>('A' + 2 * _frame)), WithParity(static_cast<char>('B' + 2 * _frame))};
}

std::vector<Pair> LettersOf(int _first, int _count) {
    std::vector<Pair> pairs;
    for (int frame = _first; frame < _first + _count; ++frame) pairs.push_back(LettersOf(frame));
    return pairs;
}

// The cue of an odd frame goes in the second field.
Frame Captioned(const Station& _station, int _frame, bool _cued = false) {
    Frame frame = _station.runtime.MakeFrame(eMVF_HD1080_5994i);
    const Pair letters = LettersOf(_frame);
    SetBlob(frame, L"C608", {letters[0], letters[1], 0x80, 0x80});
    if (_cued) SetText(frame, L"SCTE-104", CueText(_frame % 2 == 0 ? L"" : L"line=\"572\""));
    return frame;
}

struct Wire {
    int cues = 0;             // of both fields
    std::vector<Pair> pairs;  // of field 1, from the CDPs
};

// Every frame that left, repeated ones included.
Wire WhatWentOut(const std::vector<ntv2sim::Frame>& _frames) {
    Wire wire;
    for (const ntv2sim::Frame& frame : _frames) {
        for (auto at = frame.ancillary[1].begin(); at + 6 < frame.ancillary[1].end(); at += 7 + at[5]) {
            if ((at[3] << 8 | at[4]) == kCue) ++wire.cues;
        }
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

// A host that puts each frame just in time, and then stops the channel.
TEST(Wire, StoppedOutputSendsTheLastCueAndCaptionsOnce) {
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"cc_output", L"4");
    station.rig.Record(Sdi(1));
    // Each frame waits for the interrupt that follows its put.
    for (int number = 0; number < 3; ++number) {
        ASSERT_EQ(playout.Put(Captioned(station, number, number == 2).Get()), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
    }
    playout.Close();
    station.rig.Step(20);

    EXPECT_TRUE(station.rig.Look(Sdi(1)).has_value());
    const Wire wire = WhatWentOut(station.rig.TakeRecorded(Sdi(1)));
    EXPECT_EQ(wire.cues, 1);
    EXPECT_EQ(wire.pairs, LettersOf(0, 3));
}

// A host that never keeps the ring filled: it puts each frame after an interrupt, never ahead, is late by a frame now
// and then, and at last stops putting while the channel runs.
struct JustInTime {
    const char* name;
    std::vector<int> late;  // the frames before which an interrupt passes with nothing put
    const wchar_t* bufferMin = L"3";
};

class JustInTimeWire : public testing::TestWithParam<JustInTime> {};

TEST_P(JustInTimeWire, SendsEachCueOnceAndCaptionsWhole) {
    constexpr int kFrames = 12;
    constexpr int kCued[] = {3, 8, 11};
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"cc_output", L"4");
    playout.Set(L"output.buffer_min", GetParam().bufferMin);
    station.rig.Record(Sdi(1), 128);
    for (int number = 0; number < kFrames; ++number) {
        if (std::ranges::count(GetParam().late, number) > 0) {
            ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
        }
        ASSERT_EQ(playout.Put(Captioned(station, number, std::ranges::count(kCued, number) > 0).Get()), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
    }
    ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1, 20));

    const Wire wire = WhatWentOut(station.rig.TakeRecorded(Sdi(1)));
    EXPECT_EQ(wire.cues, std::ssize(kCued));
    EXPECT_EQ(wire.pairs, LettersOf(0, kFrames));
    playout.Close();
}

INSTANTIATE_TEST_SUITE_P(Wire, JustInTimeWire,
                         testing::Values(JustInTime{"OnTime", {}}, JustInTime{"LateNowAndThen", {4, 5, 9}},
                                         JustInTime{"WithTheLeastBufferMinimum", {4, 5, 9}, L"1"}),
                         [](const testing::TestParamInfo<JustInTime>& _info) { return _info.param.name; });

// A host that keeps ahead of the board, misses twenty frames, and comes back.
TEST(Wire, GapSendsTheCueAndCaptionsOnceAndThoseAfterItWholeAndKeepsTheSoundInStep) {
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"cc_output", L"4");
    station.rig.Record(Sdi(1), 128);
    // After each interrupt the ring must hold a frame behind the one that goes on air next.
    bool kept = true;
    const auto step = [&](int _frames) {
        for (int frame = 0; frame < _frames; ++frame) {
            if (!kept) {
                station.rig.Step();
                continue;
            }
            kept = station.rig.StepWhenWaiting(NTV2_CHANNEL1) && station.rig.Status(NTV2_CHANNEL1).level >= 2;
        }
    };
    // Its puts wait for room while the ring fills.
    std::array<HRESULT, 4> puts{};
    std::atomic<int> done = 0;
    std::thread host([&] {
        for (int number = 0; number < 4; ++number, ++done)
            puts[number] = playout.Put(Captioned(station, number, number == 3).Get());
    });
    bool running = station.rig.WaitForTransfers(NTV2_CHANNEL1, 1);
    while (running && done < 4) running = station.rig.StepWhenWaiting(NTV2_CHANNEL1);
    host.join();
    ASSERT_TRUE(running);
    ASSERT_EQ(puts, (std::array<HRESULT, 4>{}));
    step(20);
    for (int number = 4; number < 7; ++number) {
        ASSERT_EQ(playout.Put(Captioned(station, number).Get()), S_OK);
        step(1);
    }
    step(5);

    EXPECT_TRUE(kept);
    const Wire wire = WhatWentOut(station.rig.TakeRecorded(Sdi(1)));
    EXPECT_EQ(wire.cues, 1);
    EXPECT_EQ(wire.pairs, LettersOf(0, 7));
    // The board plays the sound of its transfers as one stream: a repeat that brought none would put it ahead of the
    // pictures that follow. The seven frames and the repeats each follow the cadence from its start.
    const ChannelStatus status = station.rig.Status(NTV2_CHANNEL1);
    const auto samplesOf = [](uint64_t _frames) {
        uint64_t samples = 0;
        for (ULWord frame = 0; frame < _frames; ++frame)
            samples += GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, frame % 5);
        return samples;
    };
    constexpr uint64_t kFrames = 7;
    EXPECT_EQ(status.audioSamples, samplesOf(kFrames) + samplesOf(status.transfers - kFrames));
    playout.Close();
}

}  // namespace
}  // namespace kx::test
