// What leaves an output goes out once: a picture may repeat, its cue and its caption bytes never do, and its sound
// stays with it.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <future>
#include <numeric>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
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
    // At each of the board's choices the ring must hold a frame behind the one on air: the board never runs dry. The
    // second field, the last interrupt before the choice, is the thread's time to fill it.
    bool kept = true;
    const auto step = [&](int _frames) {
        for (int frame = 0; frame < _frames; ++frame) {
            if (!kept) {
                station.rig.Step();
                continue;
            }
            kept = station.rig.StepWhenWaiting(NTV2_CHANNEL1) && station.rig.Status(NTV2_CHANNEL1).dropped == 0;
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
    // The board plays the sound of its transfers as one stream, at its own cadence from the start: a repeat that
    // brought none would put it ahead of the pictures that follow, and each block, a repeat's too, is a frame's of
    // that cadence.
    const ChannelStatus status = station.rig.Status(NTV2_CHANNEL1);
    const auto samplesOf = [](uint64_t _frames) {
        uint64_t samples = 0;
        for (ULWord frame = 0; frame < _frames; ++frame)
            samples += GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, frame % 5);
        return samples;
    };
    EXPECT_EQ(status.audioSamples, samplesOf(status.transfers));
    playout.Close();
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// The first channel's sample at _position of the host's sound; the board's sound begins with one silent sample.
constexpr int32_t kSoundStep = 1 << 12;

Frame Numbered(const Station& _station, eMVideoFormat _format, int _number, uint64_t _firstSample, ULWord _samples) {
    Frame frame = _station.runtime.MakeFrame(_format);
    std::ranges::fill(PixelsOf(frame), static_cast<uint8_t>(0x20 + _number));
    std::vector<int32_t> sound(_samples);
    for (ULWord i = 0; i < _samples; ++i) sound[i] = static_cast<int32_t>((_firstSample + i + 1) * kSoundStep);
    PutAudio(frame, AudProps{1, 48000, 32}, sound);
    return frame;
}

// A host that keeps ahead of the board from its first frame on: ten frames at 29.97, each with the samples of the
// cadence, put from a thread of its own while the rig steps. One that is slow to its second frame lets _aloneFor
// interrupts pass with only the first on the board.
void PlayTen(Station& _station, const Playout& _playout, eMVideoFormat _format, int _aloneFor = 0) {
    std::atomic<int> done = 0;
    std::binary_semaphore second(0);
    const uint64_t transfers = _station.rig.Status(NTV2_CHANNEL1).transfers;
    std::thread host([&] {
        uint64_t sample = 0;
        for (int number = 0; number < 10; ++number, ++done) {
            if (number == 1 && _aloneFor > 0) second.acquire();
            const ULWord samples = GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, number % 5);
            EXPECT_EQ(_playout.Put(Numbered(_station, _format, number, sample, samples).Get()), S_OK);
            sample += samples;
        }
    });
    bool running = true;
    if (_aloneFor > 0) {
        running = _station.rig.WaitForTransfers(NTV2_CHANNEL1, transfers + 1) &&
                  _station.rig.StepWhenWaiting(NTV2_CHANNEL1, _aloneFor);
        second.release();
    }
    // The rig steps only while the board holds three frames of the host's.
    while (running && done < 10) {
        running = _station.rig.WaitForStatus(NTV2_CHANNEL1, [&](const ntv2sim::ChannelStatus& _status) {
            return _status.level >= 3 || done == 10;
        }) && _station.rig.StepWhenWaiting(NTV2_CHANNEL1);
    }
    host.join();
    ASSERT_TRUE(running);
    ASSERT_TRUE(_station.rig.StepWhenWaiting(NTV2_CHANNEL1, 12));
}

// Four numbered frames from `_first` on, each put and then played, before what a test looks at.
void PlayFour(Station& _station, const Playout& _playout, NTV2Channel _channel, eMVideoFormat _format, int _first,
              ULWord _samples) {
    for (int number = _first; number < _first + 4; ++number) {
        EXPECT_EQ(_playout.Put(Numbered(_station, _format, number, 0, _samples).Get()), S_OK);
        EXPECT_TRUE(_station.rig.StepWhenWaiting(_channel));
    }
}

// What happens before the host's first frame: to the playout of channel 1, or to another on channel 2.
struct FirstFrames {
    const char* name;
    std::function<void(Station&, const Playout&, const Playout&)> before;
};

// Interrupts that pass with the host's first frame alone on the board.
struct Pacing {
    const char* name;
    int aloneFor;
};

class FirstFramesWire : public testing::TestWithParam<std::tuple<FirstFrames, Pacing>> {};

// Before the first picture that a playout sends, the wire carries black, or what an earlier playout sent in PAL:
// nothing of what a frame store's memory holds, which another raster would show as garbage.
bool MayComeBeforeTheFirst(const ntv2sim::Frame& _frame, bool _black, int _number) {
    return _black || (_number >= 10 && _frame.format == NTV2_FORMAT_625_5000);
}

// What a playout sends from its first frame on: before it, black or what an earlier playout sent; then the host's
// pictures in order, the first perhaps twice, and with each picture the host's sound from the sample that the board's
// cadence gives its frame, one sample late; a repeat is silent. Nothing is lost or moved.
TEST_P(FirstFramesWire, ShowTheHostsPicturesWithTheirOwnSound) {
    const auto& [first, pacing] = GetParam();
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    const Playout beside(station.module, NTV2_CHANNEL2);
    first.before(station, playout, beside);
    station.rig.Record(Sdi(1), 64);
    PlayTen(station, playout, eMVF_NTSC, pacing.aloneFor);

    std::vector<int> pictures;
    ULWord slot = 0;
    uint64_t position = 0;  // of the host's sound, one sample late
    for (const ntv2sim::Frame& frame : station.rig.TakeRecorded(Sdi(1))) {
        const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
        const bool black = bytes.size() < 2 || (bytes[0] == 0x80 && bytes[1] == 0x10);
        const int number = black ? -1 : bytes[0] - 0x20;
        if (pictures.empty() && number != 0) {
            EXPECT_TRUE(MayComeBeforeTheFirst(frame, black, number))
                << "a picture before the first: " << number << " in format " << frame.format;
            continue;
        }
        const bool again = !pictures.empty() && pictures.back() == number;
        pictures.push_back(number);
        if (number < 0 || pictures.size() > 12) continue;
        const ULWord samples = GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, slot++ % 5);
        const auto channels = static_cast<size_t>(frame.audio.channels);
        ASSERT_EQ(frame.audio.samples.size(), size_t{samples} * channels) << "slot " << slot - 1;
        for (ULWord i = 0; i < samples; ++i) {
            const int32_t heard = frame.audio.samples[size_t{i} * channels];
            const auto expected = static_cast<int32_t>(again ? 0 : (position + i) * kSoundStep);
            ASSERT_EQ(heard, expected) << "picture " << number << ", sample " << i << ", slot " << slot - 1;
        }
        if (!again) position += samples;
    }
    // The first picture may go twice, when the ring starts before the second is there, and the last goes on.
    if (pictures.size() > 1 && pictures[1] == 0) pictures.erase(pictures.begin());
    while (pictures.size() > 10 && pictures.back() == 9) pictures.pop_back();
    EXPECT_EQ(pictures, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    playout.Close();
    beside.Close();
}

// On a board in multi-format mode a start in another format first gives its frame store a neutral format and waits,
// while the frame store shows the memory of its present frame: the earlier playout's last picture, in that raster.
// The rig runs in real time, so that the frames of the wait leave the board.
TEST(Wire, AStartInAnotherFormatSendsNothingOfTheEarlierPictureWhileItsFrameStoreWaits) {
    Station station(Clock::RealTime);
    const Playout playout(station.module, NTV2_CHANNEL1);
    for (int number = 10; number < 14; ++number) {
        ASSERT_EQ(playout.Put(Numbered(station, eMVF_PAL, number, 0, 1920).Get()), S_OK);
    }
    station.rig.Record(Sdi(1), 512);
    const uint64_t transfers = station.rig.Status(NTV2_CHANNEL1).transfers;
    for (int number = 0; number < 10; ++number) {
        ASSERT_EQ(playout.Put(Numbered(station, eMVF_NTSC, number, 0, 1601).Get()), S_OK);
    }
    // The first is on air once the board has taken the later ones.
    ASSERT_TRUE(station.rig.WaitForTransfers(NTV2_CHANNEL1, transfers + 10));

    bool first = false;
    for (const ntv2sim::Frame& frame : station.rig.TakeRecorded(Sdi(1))) {
        const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
        const bool black = bytes.size() < 2 || (bytes[0] == 0x80 && bytes[1] == 0x10);
        const int number = black ? -1 : bytes[0] - 0x20;
        first = first || (number >= 0 && number < 10 && frame.format == NTV2_FORMAT_525_5994);
        if (first) break;
        EXPECT_TRUE(MayComeBeforeTheFirst(frame, black, number))
            << "a picture before the first: " << number << " in format " << frame.format;
    }
    EXPECT_TRUE(first);
    playout.Close();
}

// The same on the other outputs that an earlier start left fed from the frame store: the HDMI output of a playout
// whose line it is, and the link of a key, which the channel's converter makes of the frame store's picture. During the
// wait they show black; the first picture in the new format that is not black is the start's own.
TEST(Wire, AStartInAnotherFormatShowsNothingOfTheEarlierPictureOnItsOtherOutputsWhileItsFrameStoreWaits) {
    const struct {
        const char* name;
        NTV2DeviceID model;
        const wchar_t* setting;
        const wchar_t* value;
        ntv2sim::Connector output;
    } cases[] = {
        {"the HDMI line", DEVICE_ID_IO4KPLUS, L"line-out", L"hdmi", Hdmi()},
        {"a key's link", DEVICE_ID_CORVID88, L"keying", L"external-key1", Sdi(2)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Station station(Clock::RealTime, row.model);
        const Playout playout(station.module, NTV2_CHANNEL1);
        playout.Set(row.setting, row.value);
        for (int number = 10; number < 14; ++number) {
            ASSERT_EQ(playout.Put(Numbered(station, eMVF_HD1080_50i, number, 0, 1920).Get()), S_OK);
        }
        station.rig.Record(row.output, 512);
        const uint64_t transfers = station.rig.Status(NTV2_CHANNEL1).transfers;
        for (int number = 0; number < 10; ++number) {
            ASSERT_EQ(playout.Put(Numbered(station, eMVF_HD720_50p, number, 0, 960).Get()), S_OK);
        }
        ASSERT_TRUE(station.rig.WaitForTransfers(NTV2_CHANNEL1, transfers + 10));

        bool first = false;
        for (const ntv2sim::Frame& frame : station.rig.TakeRecorded(row.output)) {
            const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
            const bool black = bytes.size() < 2 || (bytes[0] == 0x80 && bytes[1] == 0x10);
            first = !black && frame.format == NTV2_FORMAT_720p_5000;
            if (first) break;
            EXPECT_TRUE(black || frame.format == NTV2_FORMAT_1080i_5000)
                << "a picture before the first, in format " << frame.format;
        }
        EXPECT_TRUE(first);
        playout.Close();
    }
}

// Until its ring starts, a playout in RGB shows black whose alpha is clear, at a restart in another format too: its
// key shows nothing, where an opaque black would be keyed over the programme downstream. The ring starts once a
// second frame is there, or some interrupts later.
TEST(Wire, TheKeyOfARestartInRgbShowsNothingUntilItsRingStarts) {
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"keying", L"external-key1");
    for (int number = 10; number < 14; ++number) {
        Frame frame = station.runtime.MakeFrame(eMVF_HD1080_50i, kFourCC_ARGB32);
        std::ranges::fill(PixelsOf(frame), static_cast<uint8_t>(0x20 + number));
        ASSERT_EQ(playout.Put(frame.Get()), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
    }
    station.rig.Record(Sdi(2), 64);
    Frame first = station.runtime.MakeFrame(eMVF_HD720_50p, kFourCC_ARGB32);
    std::ranges::fill(PixelsOf(first), uint8_t{0x60});
    ASSERT_EQ(playout.Put(first.Get()), S_OK);
    ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1, 2));
    EXPECT_EQ(station.rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_INIT);
    int shown = 0;
    for (const ntv2sim::Frame& frame : station.rig.TakeRecorded(Sdi(2))) {
        if (frame.format != NTV2_FORMAT_720p_5000) continue;
        const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
        EXPECT_TRUE(bytes.size() < 2 || (bytes[0] == 0x80 && bytes[1] == 0x10)) << "frame " << shown;
        ++shown;
    }
    EXPECT_GT(shown, 0);
    playout.Close();
}

// The first sample of the host's frame _number, whose sound follows the cadence at 59.94 from its step _step.
uint64_t FirstSampleAt5994(int _number, int _step = 0) {
    uint64_t sample = 0;
    for (int number = 0; number < _number; ++number) {
        sample += GetAudioSamplesPerFrame(NTV2_FRAMERATE_5994, NTV2_AUDIO_48K, (number + _step) % 5);
    }
    return sample;
}

constexpr int kCadencedFrames = 24;

// A host at 59.94 that puts its numbered frames from a thread of its own, each with the samples of its cadence from
// the step _step. Before the frame _waitsBefore it waits until it is let go on.
class CadencedHost {
public:
    CadencedHost(Station& _station, const Playout& _playout, int _step, int _waitsBefore = kCadencedFrames)
        : m_station(_station), m_waitsBefore(_waitsBefore), m_goOn(m_letGo.get_future()) {
        m_thread = std::thread([this, &_playout, _step] {
            for (int number = 0; number < kCadencedFrames; ++number, ++m_done) {
                if (number == m_waitsBefore) m_goOn.wait();
                const ULWord samples =
                    GetAudioSamplesPerFrame(NTV2_FRAMERATE_5994, NTV2_AUDIO_48K, (number + _step) % 5);
                const uint64_t first = FirstSampleAt5994(number, _step);
                EXPECT_EQ(_playout.Put(Numbered(m_station, eMVF_HD720_5994p, number, first, samples).Get()), S_OK);
            }
        });
    }
    CadencedHost(const CadencedHost&) = delete;
    CadencedHost& operator=(const CadencedHost&) = delete;
    ~CadencedHost() {
        GoOn();
        Join();
    }

    int Done() const { return m_done; }
    void GoOn() {
        if (!m_goneOn.exchange(true)) m_letGo.set_value();
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Steps the rig once the board holds three of the host's frames, or the host has put all that it puts now.
    bool KeepAhead() {
        return m_station.rig.WaitForStatus(NTV2_CHANNEL1, [&](const ChannelStatus& _status) {
            return _status.level >= 3 || m_done == kCadencedFrames || (m_done == m_waitsBefore && !m_goneOn);
        }) && m_station.rig.StepWhenWaiting(NTV2_CHANNEL1);
    }
    // Keeps ahead until the host has put _frames.
    bool KeepAheadTo(int _frames) {
        bool running = true;
        while (running && m_done < _frames) running = KeepAhead();
        return running;
    }

private:
    Station& m_station;
    const int m_waitsBefore;
    std::promise<void> m_letGo;
    std::shared_future<void> m_goOn;
    std::atomic<bool> m_goneOn = false;
    std::atomic<int> m_done = 0;
    std::thread m_thread;
};

struct Hearing {
    int repeats = 0;  // of the host's pictures before its last
    // Of each picture whose sound follows a picture of the host's in silence, in samples late.
    std::vector<int64_t> afterSilence;
};

// Each picture of the host's goes out with its sound from within a sample of where the host's cadence puts it. A
// repeat is left out: the board's goes on with the sound after its picture's until its stop takes effect, and the
// output's own is silent.
Hearing ExpectEachPictureWithinASampleOfItsSound(const std::vector<ntv2sim::Frame>& _recorded, int _step) {
    Hearing hearing;
    std::vector<int> heard;
    int before = -1;
    bool silentBefore = false;
    for (const ntv2sim::Frame& frame : _recorded) {
        const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
        const int number = bytes.empty() ? -1 : bytes[0] - 0x20;
        const auto channels = static_cast<size_t>(std::max(frame.audio.channels, 1));
        const auto sounding = std::ranges::find_if(frame.audio.samples, [](int32_t _sample) { return _sample != 0; });
        const bool again = std::exchange(before, number) == number;
        const bool silent = sounding == frame.audio.samples.end();
        const bool followsSilence = std::exchange(silentBefore, number >= 0 && number < kCadencedFrames && silent);
        if (again && number >= 0 && number < kCadencedFrames - 1) ++hearing.repeats;
        if (again || number < 0 || silent) continue;
        // The silence before the host's first sample counts as late.
        const auto silence = static_cast<int64_t>(std::distance(frame.audio.samples.begin(), sounding) / channels);
        const int64_t first = *sounding / kSoundStep - 1 - silence;
        const int64_t late = static_cast<int64_t>(FirstSampleAt5994(number, _step)) - first;
        EXPECT_LE(std::abs(late), 1) << "picture " << number << " hears sample " << first;
        if (followsSilence) hearing.afterSilence.push_back(late);
        heard.push_back(number);
    }
    std::vector<int> all(kCadencedFrames);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(heard, all);
    return hearing;
}

// An output whose thread is held up while the board plays its ring out: the board repeats the last picture, stops the
// sound, and starts it again with the next transfer's, at the start of its buffer and at its cadence from there. Each
// picture's sound still begins within a sample of where the host's cadence puts it, also when the sound starts again
// on another step of the cadence than the host's frame.
Hearing PlayThroughADryRing(const char* _heldCall, int _step = 0) {
    constexpr int kPlayedBeforeTheStall = 4;
    constexpr int kStalledFrames = 5;
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    station.rig.Record(Sdi(1), 64);
    CadencedHost host(station, playout, _step);
    bool running = true;
    for (int step = 0; running && step < kPlayedBeforeTheStall; ++step) running = host.KeepAhead();
    if (running) {
        station.rig.HoldOnce(_heldCall);
        station.rig.Step();
        running = station.rig.WaitUntilHeld();
        station.rig.Step(kStalledFrames);
        station.rig.Release();
    }
    running = running && host.KeepAheadTo(kCadencedFrames);
    host.Join();
    EXPECT_TRUE(running);
    EXPECT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1, 12));
    EXPECT_GT(station.rig.Status(NTV2_CHANNEL1).dropped, 0U) << "the ring never ran dry";
    Hearing hearing = ExpectEachPictureWithinASampleOfItsSound(station.rig.TakeRecorded(Sdi(1)), _step);
    playout.Close();
    return hearing;
}

// Held before it looks at the ring, the thread knows of the drop before it takes the frame.
TEST(DryRingWire, StartsEachPicturesSoundWithinASampleOfTheHostsCadence) {
    PlayThroughADryRing("AutoCirculateGetStatus");
}

struct StopCase {
    const char* name;
    NTV2DeviceID model;
    int stores;
};

class StoppedWire : public testing::TestWithParam<StopCase> {};

// A 4K playout's stop ends its ring. AJA's SDK tells the driver to stop and waits for it, sleeping where it has no
// subscription, and aborts a ring that is still not ended, which would break off the sound on air and let the links be
// taken away before the frame that the board chose goes out. Stopped, the board ends the ring at its next frame and
// puts the chosen frame on air, silent: every picture before it has its sound whole.
TEST_P(StoppedWire, ShowsTheChosenFrameAfterEachPictureWithItsWholeSound) {
    constexpr int kFrames = 8;
    constexpr ULWord kSamples = 1920;  // at 25 frames a second
    Station station(Clock::Stepped, GetParam().model);
    const Playout playout(station.module, NTV2_CHANNEL1);
    station.rig.Record(Sdi(1), 64);
    std::atomic<int> done = 0;
    std::thread host([&] {
        for (int number = 0; number < kFrames; ++number, ++done) {
            EXPECT_EQ(
                playout.Put(Numbered(station, eMVF_4K_UHD_25p, number, uint64_t{kSamples} * number, kSamples).Get()),
                S_OK);
        }
    });
    bool running = true;
    while (running && done < kFrames) {
        running = station.rig.WaitForStatus(NTV2_CHANNEL1, [&](const ChannelStatus& _status) {
            return _status.level >= 3 || done == kFrames;
        }) && station.rig.StepWhenWaiting(NTV2_CHANNEL1);
    }
    host.join();
    ASSERT_TRUE(running);

    // The stop is held until the thread has gone, so that only the stop waits for the board, which plays on
    // meanwhile: an interrupt comes that nobody waits for.
    station.rig.HoldOnce("AutoCirculateStop");
    std::thread stop([&] { playout.Close(); });
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    station.rig.Step();
    ASSERT_GE(station.rig.Status(NTV2_CHANNEL1).level, 1U) << "nothing chosen behind the frame on air";
    const std::optional<ntv2sim::Frame> onAir = station.rig.Look(Sdi(1));
    ASSERT_TRUE(onAir && onAir->picture);
    const int chosen = onAir->picture.Bytes()[0] - 0x20 + 1;
    station.rig.Release();
    // Each frame store's stop sleeps 50 ms: two frames.
    for (int store = 0; store < GetParam().stores; ++store) {
        const auto channel = static_cast<NTV2Channel>(store);
        EXPECT_TRUE(station.rig.StepWhenWaiting(channel));
        station.rig.Step();
    }
    stop.join();
    station.rig.Step(2);

    std::vector<int> pictures;
    std::vector<int32_t> heard;  // the first channel's, before the last picture
    bool lastSilent = true;
    for (const ntv2sim::Frame& frame : station.rig.TakeRecorded(Sdi(1))) {
        const std::vector<uint8_t> bytes = frame.picture ? frame.picture.Bytes() : std::vector<uint8_t>();
        const bool black = bytes.size() < 2 || (bytes[0] == 0x80 && bytes[1] == 0x10);
        if (black) continue;
        const int number = bytes[0] - 0x20;
        if (pictures.empty() || pictures.back() != number) pictures.push_back(number);
        const auto channels = static_cast<size_t>(std::max(frame.audio.channels, 1));
        for (size_t at = 0; at < frame.audio.samples.size(); at += channels) {
            if (number < chosen) heard.push_back(frame.audio.samples[at]);
            if (number == chosen) lastSilent = lastSilent && frame.audio.samples[at] == 0;
        }
    }
    std::vector<int> all(static_cast<size_t>(chosen) + 1);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(pictures, all);
    EXPECT_TRUE(lastSilent);
    // One sample late from the start, and unbroken to the last of the picture before the chosen one.
    const auto sounding = std::ranges::find_if(heard, [](int32_t _sample) { return _sample != 0; });
    ASSERT_NE(sounding, heard.end());
    int32_t expected = *sounding;
    for (auto at = sounding; at != heard.end(); ++at, expected += kSoundStep) {
        ASSERT_EQ(*at, expected) << "sample " << std::distance(heard.begin(), at);
    }
    EXPECT_EQ(heard.back(), static_cast<int32_t>(kSamples * static_cast<ULWord>(chosen) - 1) * kSoundStep);
}

INSTANTIATE_TEST_SUITE_P(Wire, StoppedWire,
                         testing::Values(StopCase{"OneLink", DEVICE_ID_KONA5_8KMK, 1},
                                         StopCase{"FourQuadrants", DEVICE_ID_CORVID88, 4}),
                         [](const testing::TestParamInfo<StopCase>& _info) { return _info.param.name; });

// The board's cadence begins again with the sound, whatever step the blocks had reached, and a host's frames may stand
// on another step than the blocks: the sample that the two differ by and the one in hand must not add up.
TEST(DryRingWire, StartsEachPicturesSoundWithinASampleOfAHostOnAnotherStepOfTheCadence) {
    PlayThroughADryRing("AutoCirculateGetStatus", 2);
}

// Held once it has taken the frame and cut its sound, the thread learns of the drop only before the transfer, which
// starts the sound again: its picture hears its own first sample.
TEST(DryRingWire, StartsTheSoundAgainFromThePicturesFirstSampleAfterADropWhileTheFrameIsMade) {
    const Hearing hearing = PlayThroughADryRing("GetVANCMode");
    ASSERT_FALSE(hearing.afterSilence.empty());
    EXPECT_EQ(hearing.afterSilence.front(), 0);
}

struct Cadenced {
    const char* name;
    int step;         // of the cadence on which the host's first frame stands
    int waitsBefore;  // the frame before which the host is late
};

class CadenceWire : public testing::TestWithParam<Cadenced> {};

// The board plays the blocks at its own cadence, one a frame, so the samples that a host's frame has beyond the
// board's block wait for the next; at a fractional rate they come to two when the host's cadence stands on another
// step than the board's, from the host's first frame or after the output repeated a picture for a host that was late.
// Each picture's sound still begins within a sample of where the host's cadence puts it.
TEST_P(CadenceWire, KeepsEachPicturesSoundWithinASampleOfTheHostsCadence) {
    // Late before a frame on the second step of its cadence, the host falls two samples behind the board's blocks
    // after one to four repeats.
    constexpr int kStepsWhileLate = 4;
    Station station;
    const Playout playout(station.module, NTV2_CHANNEL1);
    station.rig.Record(Sdi(1), 64);
    CadencedHost host(station, playout, GetParam().step, GetParam().waitsBefore);
    bool running = host.KeepAheadTo(GetParam().waitsBefore);
    if (running && GetParam().waitsBefore < kCadencedFrames) {
        running = station.rig.StepWhenWaiting(NTV2_CHANNEL1, kStepsWhileLate);
        host.GoOn();
    }
    running = running && host.KeepAheadTo(kCadencedFrames);
    host.Join();
    ASSERT_TRUE(running);
    ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1, 12));
    EXPECT_EQ(station.rig.Status(NTV2_CHANNEL1).dropped, 0U);
    const Hearing hearing = ExpectEachPictureWithinASampleOfItsSound(station.rig.TakeRecorded(Sdi(1)), GetParam().step);
    EXPECT_EQ(hearing.repeats > 0, GetParam().waitsBefore < kCadencedFrames);
    playout.Close();
}

INSTANTIATE_TEST_SUITE_P(Wire, CadenceWire,
                         testing::Values(Cadenced{"FromAnotherStep", 1, kCadencedFrames},
                                         Cadenced{"FromTheLastStep", 4, kCadencedFrames},
                                         Cadenced{"AfterARepeat", 0, 6}),
                         [](const testing::TestParamInfo<Cadenced>& _info) { return _info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Wire, FirstFramesWire,
    testing::Combine(
        testing::Values(FirstFrames{"OfTheFirstPlayout", [](Station&, const Playout&, const Playout&) {}},
                        // The board puts the new ring beside the other's, which lies where the frame store presents.
                        FirstFrames{"OfTheFirstPlayoutBesideAnother",
                                    [](Station& _station, const Playout&, const Playout& _beside) {
                                        PlayFour(_station, _beside, NTV2_CHANNEL2, eMVF_NTSC, 20, 1601);
                                    }},
                        FirstFrames{"AfterARestartForANewFormat",
                                    [](Station& _station, const Playout& _playout, const Playout&) {
                                        PlayFour(_station, _playout, NTV2_CHANNEL1, eMVF_PAL, 10, 1920);
                                    }},
                        FirstFrames{"AfterAFailedStart",
                                    [](Station& _station, const Playout& _playout, const Playout&) {
                                        _station.rig.FailOnce("AutoCirculateInitForOutput");
                                        EXPECT_TRUE(
                                            FAILED(_playout.Put(Numbered(_station, eMVF_NTSC, 0, 0, 1602).Get())));
                                    }}),
        testing::Values(Pacing{"", 0}, Pacing{"AndAHostSlowToItsSecond", 2})),
    [](const testing::TestParamInfo<FirstFramesWire::ParamType>& _info) {
        return std::string(std::get<0>(_info.param).name) + std::get<1>(_info.param).name;
    });

}  // namespace
}  // namespace kx::test
