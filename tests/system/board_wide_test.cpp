// What belongs to a whole board, rather than to one channel, is put back by the last channel that relies on it.
#include <algorithm>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "support/other_process.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

// The board's own settings: all but what each channel has of its frame stores, connectors, audio, mixers and routes.
BoardState BoardWide(BoardState _state) {
    const NTV2HDMIV2Mode hdmiMode = _state.hdmi.mode;
    const BoardState channels;
    _state.channels = channels.channels;
    _state.sdi = channels.sdi;
    _state.hdmi = channels.hdmi;
    _state.hdmi.mode = hdmiMode;
    _state.audio = channels.audio;
    _state.mixers = channels.mixers;
    _state.routes = channels.routes;
    _state.registers = channels.registers;
    _state.downConverterRgb = channels.downConverterRgb;
    return _state;
}

struct Role {
    bool captures;
    NTV2Channel channel;
    eMVideoFormat format;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> settings;
};

// One started channel. Destroying it is its stop.
class User {
public:
    User(Station& _station, const Role& _role) {
        if (_role.captures) {
            _station.rig.Generate(Sdi(_role.channel + 1), {.format = NTV2_FORMAT_625_5000});
            Capture& capture = m_capture.emplace(_station.module, _role.channel);
            for (const auto& [name, value] : _role.settings) capture.Set(name, value);
            EXPECT_EQ(capture.Start(), S_OK);
            StepToAFrame(_station.rig, _role.channel, capture);
        } else {
            const Playout& playout = m_playout.emplace(_station.module, _role.channel);
            for (const auto& [name, value] : _role.settings) playout.Set(name, value);
            EXPECT_EQ(playout.Put(_station.runtime.MakeFrame(_role.format).Get()), S_OK);
        }
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;
    ~User() {
        const HRESULT stopped = m_capture ? m_capture->Close() : m_playout->Close();
        EXPECT_EQ(stopped, S_OK);
    }

private:
    std::optional<Capture> m_capture;
    std::optional<Playout> m_playout;
};

TEST(BoardWide, OnlyTheLastChannelToStopPutsTheBoardBack) {
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> single = {{L"multiformat", L"false"}};
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> referenced = {{L"multiformat", L"false"},
                                                                               {L"ref-in", L"external"}};
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> pair12 = {{L"multiformat", L"false"},
                                                                           {L"bypass12.enable", L"true"}};
    const struct {
        const char* name;
        NTV2DeviceID model;
        bool multiFormat;  // as the board is found
        Role first;
        Role second;
    } cases[] = {
        {"two outputs of one format",
         DEVICE_ID_CORVID88,
         false,
         {false, NTV2_CHANNEL1, eMVF_PAL, referenced},
         {false, NTV2_CHANNEL2, eMVF_PAL, referenced}},
        {"an output beside an input",
         DEVICE_ID_CORVID88,
         false,
         {false, NTV2_CHANNEL1, eMVF_PAL, single},
         {true, NTV2_CHANNEL3, eMVF_PAL, single}},
        {"an input beside an output",
         DEVICE_ID_CORVID88,
         false,
         {true, NTV2_CHANNEL3, eMVF_PAL, single},
         {false, NTV2_CHANNEL1, eMVF_PAL, single}},
        {"the last channel beside the first",
         DEVICE_ID_CORVID88,
         false,
         {false, NTV2_CHANNEL1, eMVF_PAL, referenced},
         {false, NTV2_CHANNEL8, eMVF_PAL, referenced}},
        {"multi-format outputs",
         DEVICE_ID_CORVID88,
         true,
         {false, NTV2_CHANNEL1, eMVF_PAL, {}},
         {false, NTV2_CHANNEL2, eMVF_HD1080_50i, {}}},
        {"one pair of relays",
         DEVICE_ID_CORVID24,
         false,
         {false, NTV2_CHANNEL1, eMVF_PAL, pair12},
         {false, NTV2_CHANNEL2, eMVF_PAL, pair12}},
        {"4K outputs",
         DEVICE_ID_KONA5_8KMK,
         false,
         {false, NTV2_CHANNEL1, eMVF_4K_UHD_25p, single},
         {false, NTV2_CHANNEL3, eMVF_4K_UHD_25p, single}},
    };
    for (const auto& [name, model, multiFormat, first, second] : cases) {
        SCOPED_TRACE(name);
        Station station(Clock::Stepped, model);
        const bool foundInMultiFormat = multiFormat;
        station.rig.Change([=](BoardState& _state) { _state.multiFormat = foundInMultiFormat; });
        const BoardState before = BoardWide(station.rig.State());

        std::optional<User> firstUser(std::in_place, station, first);
        std::optional<User> secondUser(std::in_place, station, second);
        const BoardState bothStarted = BoardWide(station.rig.State());
        EXPECT_NE(bothStarted, before);

        // A capture's open has taken the board's stream, and its stop gives back what it took.
        BoardState secondAlone = bothStarted;
        if (first.captures) {
            secondAlone.streamApplication = before.streamApplication;
            secondAlone.streamProcess = before.streamProcess;
        }
        firstUser.reset();
        EXPECT_EQ(BoardWide(station.rig.State()), secondAlone);
        secondUser.reset();
        EXPECT_EQ(BoardWide(station.rig.State()), before);
    }
}

// A second start that wants another value of a board's setting goes on with the one that the running channel set,
// which stays until the last of the two lets go.
TEST(BoardWide, AStartLeavesWhatARunningChannelSet) {
    using Settings = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
    const struct {
        const char* name;
        NTV2DeviceID model;
        Settings first;
        Settings second;
    } cases[] = {
        {"the reference",
         DEVICE_ID_CORVID88,
         {{L"multiformat", L"false"}, {L"ref-in", L"external"}},
         {{L"multiformat", L"false"}, {L"ref-in", L"freerun"}}},
        {"the relays' time-out",
         DEVICE_ID_CORVID24,
         {{L"multiformat", L"false"}, {L"bypass12.enable", L"true"}, {L"bypass.frames_timeout", L"30"}},
         {{L"multiformat", L"false"}, {L"bypass12.enable", L"true"}, {L"bypass.frames_timeout", L"5"}}},
    };
    for (const auto& [name, model, first, second] : cases) {
        SCOPED_TRACE(name);
        Station station(Clock::Stepped, model);
        const BoardState before = BoardWide(station.rig.State());
        std::optional<User> firstUser(std::in_place, station, Role{false, NTV2_CHANNEL1, eMVF_PAL, first});
        const BoardState firstStarted = BoardWide(station.rig.State());
        std::optional<User> secondUser(std::in_place, station, Role{false, NTV2_CHANNEL2, eMVF_PAL, second});
        EXPECT_EQ(BoardWide(station.rig.State()), firstStarted);
        firstUser.reset();
        EXPECT_EQ(BoardWide(station.rig.State()), firstStarted);
        secondUser.reset();
        EXPECT_EQ(BoardWide(station.rig.State()), before);
    }
}

// A capture takes its format's lock only when its signal comes; until then its channel shows that it runs, in the mode
// that it has set.
TEST(BoardWide, AStartLeavesTheMultiFormatModeOfACaptureThatWaitsForItsSignal) {
    Station station;
    Capture capture(station.module, NTV2_CHANNEL1);
    ASSERT_EQ(capture.Start(), S_OK);
    ASSERT_TRUE(station.rig.State().multiFormat);
    const Playout playout(station.module, NTV2_CHANNEL3);
    playout.Set(L"multiformat", L"false");
    EXPECT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD720_50p).Get()), kFormatNotUsable);
    EXPECT_TRUE(station.rig.State().multiFormat);
    station.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_1080i_5000});
    EXPECT_EQ(InfoOf(StepToAFrame(station.rig, NTV2_CHANNEL1, capture)).props.video.videoFormat, eMVF_HD1080_50i);
}

// On a board with one audio system an input and an output share it, and a change of its channels by one would garble
// the other's sound. The first to start sets them, and the other takes them as they are; a stop leaves them. A capture
// sets its board up on its thread once its signal has come, so it has started first only once it has delivered a frame.
// A picture in PAL with stereo sound of one level, whose sign tells whose it is.
constexpr int16_t kOfFirst = 1000;
constexpr int16_t kOfSecond = -1000;

Frame WithSound(const Station& _station, int16_t _level) {
    constexpr AudProps kStereo{.channels = 2, .sampleRate = 48000, .bitsPerSample = 16};
    Frame frame = _station.runtime.MakeFrame(eMVF_PAL);
    PutAudio(frame, kStereo, std::vector<int16_t>(size_t{2} * 1920, _level));
    return frame;
}

// Whose sound went out, by the sign of its samples.
std::set<int> Whose(const std::vector<ntv2sim::Frame>& _frames) {
    std::set<int> signs;
    for (const ntv2sim::Frame& frame : _frames) {
        for (const int32_t sample : frame.audio.samples) {
            if (sample != 0) signs.insert(sample > 0 ? 1 : -1);
        }
    }
    return signs;
}

// A KONA 5 as the SDK lists it with its 3D LUT firmware: two frame stores, SDI inputs and outputs, the HDMI output,
// and one audio system for them all.
ntv2sim::Model Kona5OfOneAudioSystem() {
    ntv2sim::Model model = *ntv2sim::ModelOf(DEVICE_ID_KONA5_8KMK);
    model.videoChannels = 2;
    model.frameStores = 2;
    model.sdiInputs = 2;
    model.sdiOutputs = 2;
    model.audioSystems = 1;
    for (const NTV2WidgetID missing : {NTV2_Wgt12GSDIIn3, NTV2_Wgt12GSDIIn4, NTV2_Wgt12GSDIOut3, NTV2_Wgt12GSDIOut4,
                                       NTV2_WgtFrameBuffer3, NTV2_WgtFrameBuffer4}) {
        model.widgets.erase(missing);
    }
    return model;
}

TEST(BoardWide, AnInputAndAnOutputOfOneAudioSystemKeepTheChannelsOfTheFirst) {
    enum class Order { OutputFirst, InputFirst, InputAlone };
    for (const Order order : {Order::OutputFirst, Order::InputFirst, Order::InputAlone}) {
        SCOPED_TRACE(static_cast<int>(order));
        Station station(Clock::Stepped, DEVICE_ID_CORVID1);
        station.rig.Change([](BoardState& _state) { _state.audio[0].channels = 16; });  // as an earlier playout left it
        station.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000});
        Capture capture(station.module, NTV2_CHANNEL1);
        const Playout playout(station.module, NTV2_CHANNEL1);  // the board's one output, of its second frame store
        const Frame picture = station.runtime.MakeFrame(eMVF_PAL);
        const auto play = [&] {
            if (order != Order::InputAlone) {
                EXPECT_EQ(playout.Put(picture.Get()), S_OK);
            }
        };
        // A capture that asks for eight channels.
        const auto record = [&] {
            const AudProps eight{.channels = 8, .sampleRate = 48000, .bitsPerSample = 32};
            EXPECT_EQ(capture.As<IKXFormat>()->FormatAudioSet(eMFT_Input, &eight), S_OK);
            EXPECT_EQ(capture.Start(), S_OK);
            // Its thread sets the board up: the input is first only once its ring has started.
            EXPECT_TRUE(
                station.rig.WaitForStatus(NTV2_CHANNEL1, [](const ChannelStatus& _in) { return _in.starts > 0; }));
        };
        if (order == Order::OutputFirst) play();
        record();
        if (order != Order::OutputFirst) {
            StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
            play();
        }
        const int channels = order == Order::OutputFirst ? 16 : 8;
        EXPECT_EQ(station.rig.State().audio[0].channels, channels);
        EXPECT_EQ(InfoOf(StepToAFrame(station.rig, NTV2_CHANNEL1, capture)).props.audio.channels, channels);
        EXPECT_EQ(capture.Close(), S_OK);
        EXPECT_EQ(station.rig.State().audio[0].channels, channels);
        EXPECT_EQ(playout.Close(), S_OK);
        EXPECT_EQ(station.rig.State().audio[0].channels, channels);
    }
}

// A capture's set-up gives back what it took in the order taken, the audio system's format included, before the next
// start may change the board. A playout that started between the two would keep the capture's channels as those of a
// channel that runs.
TEST(BoardWide, ACaptureSetUpThatFailsGivesBackTheAudioFormatBeforeTheNextStart) {
    Station station(Clock::Stepped, DEVICE_ID_CORVID1);
    station.rig.Change([](BoardState& _state) { _state.audio[0].channels = 16; });
    station.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000});
    Capture capture(station.module, NTV2_CHANNEL1);
    const AudProps eight{.channels = 8, .sampleRate = 48000, .bitsPerSample = 32};
    ASSERT_EQ(capture.As<IKXFormat>()->FormatAudioSet(eMFT_Input, &eight), S_OK);
    const Playout playout(station.module, NTV2_CHANNEL1);

    // The ring of the first set-up is refused.
    station.rig.HoldOnce("AutoCirculateStart");
    station.rig.FailOnce("AutoCirculateStart");
    ASSERT_EQ(capture.Start(), S_OK);
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    EXPECT_EQ(station.rig.State().audio[0].channels, 8);
    // The thread then undoes its ring, and lets go of the input, where it waits while the playout starts.
    station.rig.HoldOnce("AutoCirculateStop", 2);
    station.rig.Release();
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    EXPECT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_PAL).Get()), S_OK);
    EXPECT_EQ(station.rig.State().audio[0].channels, 16);
    station.rig.Release();

    // The capture's next set-up takes the channels of the playout that runs.
    EXPECT_EQ(InfoOf(StepToAFrame(station.rig, NTV2_CHANNEL1, capture)).props.audio.channels, 16);
    EXPECT_EQ(capture.Close(), S_OK);
    EXPECT_EQ(playout.Close(), S_OK);
}

// On a board with fewer audio systems than outputs, a second playout would put the sound of the first on its own link.
// It goes out without sound instead, until it starts again when the system is free.
TEST(BoardWide, AnOutputNeverCarriesTheSoundOfAnother) {
    Station station(Clock::FreeRunning, DEVICE_ID_KONALHEPLUS);
    const Frame ofFirst = WithSound(station, kOfFirst);
    const Frame ofSecond = WithSound(station, kOfSecond);
    const std::set<int> first{1};
    const std::set<int> second{-1};

    std::optional<Playout> playsFirst(std::in_place, station.module, NTV2_CHANNEL1);
    const Playout playsSecond(station.module, NTV2_CHANNEL2);
    station.rig.Record(Sdi(1));
    station.rig.Record(Sdi(2));
    for (int put = 0; put < 8; ++put) {
        ASSERT_EQ(playsFirst->Put(ofFirst.Get()), S_OK);
        ASSERT_EQ(playsSecond.Put(ofSecond.Get()), S_OK);
    }
    EXPECT_EQ(Whose(station.rig.TakeRecorded(Sdi(1))), first);
    EXPECT_EQ(Whose(station.rig.TakeRecorded(Sdi(2))), std::set<int>());

    EXPECT_EQ(playsFirst->Close(), S_OK);
    playsFirst.reset();
    EXPECT_EQ(playsSecond.Close(), S_OK);
    // The first's ring stays below 4K, and would hold a free-running clock up.
    station.rig.SetClock(Clock::Stepped);
    for (int put = 0; put < 6; ++put) {
        ASSERT_EQ(playsSecond.Put(ofSecond.Get()), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL2));
    }
    EXPECT_EQ(Whose(station.rig.TakeRecorded(Sdi(2))), second);
}

// The HDMI output shows the picture of the single-link playout that started last, and plays that channel's sound with
// it, never that of another that runs: where the last has no sound of its own, as on a board with fewer audio systems
// than outputs, the output stays with the channel that it showed. After a stop of the channel that it shows, it plays
// none.
TEST(BoardWide, TheHdmiOutputPlaysTheSoundOfTheChannelWhosePictureItShows) {
    const struct {
        const char* name;
        std::optional<ntv2sim::Model> shape;
        NTV2DeviceID model;
        bool secondShows;  // the second has sound of its own, and so the output
    } cases[] = {
        {"a system for each output", std::nullopt, DEVICE_ID_IO4KPLUS, true},
        {"one system", Kona5OfOneAudioSystem(), DEVICE_ID_KONA5_8KMK, false},
    };
    for (const auto& [name, shape, model, secondShows] : cases) {
        SCOPED_TRACE(name);
        std::optional<ntv2sim::ModelOverride> reshaped;
        if (shape) reshaped.emplace(*shape);
        Station station(Clock::FreeRunning, model);
        const Frame ofFirst = WithSound(station, kOfFirst);
        const Frame ofSecond = WithSound(station, kOfSecond);
        std::optional<Playout> first(std::in_place, station.module, NTV2_CHANNEL1);
        std::optional<Playout> second(std::in_place, station.module, NTV2_CHANNEL2);
        station.rig.Record(Hdmi());
        for (int put = 0; put < 8; ++put) {
            ASSERT_EQ(first->Put(ofFirst.Get()), S_OK);
            ASSERT_EQ(second->Put(ofSecond.Get()), S_OK);
        }
        const NTV2Channel shown = secondShows ? NTV2_CHANNEL2 : NTV2_CHANNEL1;
        const NTV2OutputCrosspointID picture = GetFrameStoreOutputXptFromChannel(shown);
        const int ownSign = secondShows ? -1 : 1;
        EXPECT_EQ(station.rig.State().routes[NTV2_XptHDMIOutInput], picture);
        EXPECT_EQ(Whose(station.rig.TakeRecorded(Hdmi())), std::set<int>{ownSign});

        // The channel that it shows stops while the other plays on. Below 4K its ring plays out what it holds.
        std::optional<Playout>& owner = secondShows ? second : first;
        std::optional<Playout>& other = secondShows ? first : second;
        const Frame& ofOther = secondShows ? ofFirst : ofSecond;
        const NTV2Channel otherChannel = secondShows ? NTV2_CHANNEL1 : NTV2_CHANNEL2;
        EXPECT_EQ(owner->Close(), S_OK);
        owner.reset();
        // The stopped ring would hold a free-running clock up.
        station.rig.SetClock(Clock::Stepped);
        const auto playOn = [&](int _frames) {
            for (int put = 0; put < _frames; ++put) {
                ASSERT_EQ(other->Put(ofOther.Get()), S_OK);
                ASSERT_TRUE(station.rig.StepWhenWaiting(otherChannel));
            }
        };
        playOn(8);  // more than a ring holds
        EXPECT_FALSE(Whose(station.rig.TakeRecorded(Hdmi())).contains(-ownSign));
        playOn(4);
        EXPECT_EQ(station.rig.State().routes[NTV2_XptHDMIOutInput], picture);
        EXPECT_EQ(Whose(station.rig.TakeRecorded(Hdmi())), std::set<int>());
        EXPECT_EQ(other->Close(), S_OK);
    }
}

// The HDMI output cannot go silent, so a playout whose line it is needs sound of its own. Refused, it leaves the board
// as it found it.
TEST(BoardWide, APlayoutOnHdmiWithoutSoundOfItsOwnIsRefused) {
    const ntv2sim::ModelOverride shape(Kona5OfOneAudioSystem());
    Station station(Clock::FreeRunning, DEVICE_ID_KONA5_8KMK);
    const Frame ofFirst = WithSound(station, kOfFirst);
    const Frame ofSecond = WithSound(station, kOfSecond);
    const Playout first(station.module, NTV2_CHANNEL1);
    ASSERT_EQ(first.Put(ofFirst.Get()), S_OK);
    const BoardState started = station.rig.State();
    const Playout second(station.module, NTV2_CHANNEL2);
    second.Set(L"line-out", L"hdmi");
    EXPECT_EQ(second.Put(ofSecond.Get()), kChannelBusy);
    EXPECT_EQ(station.rig.State(), started);
    EXPECT_EQ(second.Close(), S_OK);
    EXPECT_EQ(first.Close(), S_OK);
}

// On a board with fewer audio systems than inputs two captures share one, which hears one input only. The first's
// stays: the second goes without sound rather than with the first's, and leaves the first its input.
TEST(BoardWide, ACaptureNeverChangesTheInputThatAnotherHearsOnItsAudioSystem) {
    const ntv2sim::ModelOverride shape(Kona5OfOneAudioSystem());
    Station station(Clock::Stepped, DEVICE_ID_KONA5_8KMK);
    station.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000});
    // The second input's sound is the first's turned over, so that a sample tells where it came from.
    const auto turnOver = [](uint32_t /*_number*/, ntv2sim::Frame& _frame) {
        for (int32_t& sample : _frame.audio.samples) sample = -sample;
    };
    station.rig.Generate(Sdi(2), {.format = NTV2_FORMAT_625_5000, .edit = turnOver});
    const auto whose = [](const Frame& _frame) {
        std::set<int> signs;
        for (const int32_t sample : AudioOf<int32_t>(_frame)) {
            if (sample != 0) signs.insert(sample > 0 ? 1 : -1);
        }
        return signs;
    };
    const std::set<int> ofTheFirstInput{1};

    Capture first(station.module, NTV2_CHANNEL1);
    ASSERT_EQ(first.Start(), S_OK);
    EXPECT_EQ(whose(StepToAFrame(station.rig, NTV2_CHANNEL1, first)), ofTheFirstInput);
    const AudioSystemState heard = station.rig.State().audio[0];
    Capture second(station.module, NTV2_CHANNEL2);
    ASSERT_EQ(second.Start(), S_OK);
    const Frame ofSecond = StepToAFrame(station.rig, NTV2_CHANNEL2, second);
    EXPECT_EQ(InfoOf(ofSecond).audioBytes, 0U);
    EXPECT_EQ(station.rig.State().audio[0], heard);
    // The first's newest frame, taken after the second's set-up.
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
    Frame newest;
    while (Frame frame = first.Take()) newest = frame;
    ASSERT_TRUE(newest);
    EXPECT_EQ(whose(newest), ofTheFirstInput);
    EXPECT_EQ(second.Close(), S_OK);
    EXPECT_EQ(first.Close(), S_OK);
}

// The other process's simulated board is its own, but the two share a name, and so their locks and their record. This
// one is given what the other's start set on the whole board, as one board would have it.
TEST(BoardWide, AChannelOfAnotherProcessKeepsTheBoardAsItNeedsIt) {
    Station station;
    const std::string board = OwnBoardName(0);
    OtherProcess holder(L"channel_holder.exe \"" + std::wstring(board.begin(), board.end()) + L"\" multiformat=false");
    ASSERT_TRUE(holder.Holds());
    station.rig.Change([](BoardState& _state) { _state.taskMode = NTV2_OEM_TASKS; });

    std::optional<User> user(std::in_place, station,
                             Role{false, NTV2_CHANNEL2, eMVF_HD1080_50i, {{L"multiformat", L"false"}}});
    const BoardState started = station.rig.State();
    user.reset();
    EXPECT_EQ(station.rig.State(), started);
    holder.LetGo();
}

// The board's record, which every process of the desktop may open and write: the name, and its size in this layout.
std::wstring RecordName() {
    const std::string board = OwnBoardName(0);
    return L"Kestrix.AJA2.BoardSettings4-" + std::wstring(board.begin(), board.end());
}
constexpr DWORD kRecordBytes = 1320;

class Record {
public:
    Record()
        : m_mapping(
              CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRecordBytes, RecordName().c_str())),
          m_bytes(static_cast<uint8_t*>(MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, kRecordBytes))) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { UnmapViewOfFile(m_bytes); }

    bool IsOpen() const { return m_bytes != nullptr; }
    void Garble(const std::vector<uint8_t>& _bytes) { std::copy(_bytes.begin(), _bytes.end(), m_bytes); }

    // An entry has a process for each channel, the saved value and whether one is saved, in 32 bits each.
    DWORD UserOf(int _setting, NTV2Channel _channel) const {
        DWORD user = 0;
        std::copy_n(m_bytes + (size_t{10} * _setting + _channel) * sizeof user, sizeof user,
                    reinterpret_cast<uint8_t*>(&user));
        return user;
    }

private:
    CSmartHandle m_mapping;
    uint8_t* m_bytes;
};

// The value that an entry of these bytes holds for a user who died, if any.
std::optional<ULONG> SavedIn(const std::vector<uint8_t>& _bytes, int _setting) {
    ULONG words[2] = {};  // the value, and whether one is saved
    std::copy_n(_bytes.begin() + static_cast<std::ptrdiff_t>((size_t{10} * _setting + 8) * sizeof(ULONG)), sizeof words,
                reinterpret_cast<uint8_t*>(words));
    return words[1] != 0 ? std::optional(words[0]) : std::nullopt;
}

// Saves _value for a user who died.
void SaveIn(std::vector<uint8_t>& _bytes, int _setting, ULONG _value) {
    const ULONG words[2] = {_value, 1};
    std::copy_n(reinterpret_cast<const uint8_t*>(words), sizeof words,
                _bytes.begin() + static_cast<std::ptrdiff_t>((size_t{10} * _setting + 8) * sizeof(ULONG)));
}

// What another process has written in the record that is no value of its setting never reaches the board, at a start,
// at a stop or in a failed start's undo: a start saves the board's own value in its place, which the stop puts back,
// and a stop after the record was garbled leaves the board's value. Any number is a time-out of the relays' watchdog,
// and so a dead user's.
TEST(BoardWide, AGarbledRecordPutsNoValueOnTheBoardThatItsSettingLacks) {
    constexpr int kWatchdogTimeout = 3;
    constexpr int kHdmiRasterMode = 4;
    constexpr int kHdmiLine = 6;
    std::mt19937 noise(20);
    std::vector<uint8_t> noisy(kRecordBytes);
    std::ranges::generate(noisy, [&] { return static_cast<uint8_t>(noise()); });
    // Numbers that the SDK's enumerations hold, but that name no raster mode and no crosspoint.
    std::vector<uint8_t> beyondHdmi(kRecordBytes);
    SaveIn(beyondHdmi, kHdmiRasterMode, NTV2_HDMI_V2_MODE_INVALID);
    SaveIn(beyondHdmi, kHdmiLine, NTV2_OUTPUT_CROSSPOINT_INVALID);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } patterns[] = {
        {"HDMI beyond its values", beyondHdmi},
        {"all 0xFF", std::vector<uint8_t>(kRecordBytes, 0xFF)},
        {"all 0x01", std::vector<uint8_t>(kRecordBytes, 0x01)},
        {"noise", noisy},
    };
    const Role sdCapture{true, NTV2_CHANNEL3, eMVF_PAL, {{L"multiformat", L"false"}}};
    const struct {
        NTV2DeviceID model;
        Role playout;
        std::optional<Role> capture;
    } benches[] = {
        {DEVICE_ID_CORVID88,
         {false, NTV2_CHANNEL1, eMVF_PAL, {{L"multiformat", L"false"}, {L"ref-in", L"external"}}},
         sdCapture},
        {DEVICE_ID_CORVID24,
         {false,
          NTV2_CHANNEL1,
          eMVF_PAL,
          {{L"multiformat", L"false"}, {L"ref-in", L"external"}, {L"bypass12.enable", L"true"}}},
         sdCapture},
        // A 4K playout on HDMI puts the HDMI raster mode back at its stop; its four frame stores leave none to capture.
        {DEVICE_ID_IO4KPLUS,
         {false, NTV2_CHANNEL1, eMVF_4K_UHD_50p, {{L"multiformat", L"false"}, {L"line-out", L"hdmi"}}},
         std::nullopt},
    };
    for (const auto& [model, playout, capture] : benches) {
        for (const auto& [name, bytes] : patterns) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(model);
            Station station(Clock::Stepped, model);
            Record record;
            ASSERT_TRUE(record.IsOpen());
            const BoardState before = BoardWide(station.rig.State());
            const std::optional<ULONG> timeout =
                NTV2DeviceHasSDIRelays(model) ? SavedIn(bytes, kWatchdogTimeout) : std::nullopt;

            record.Garble(bytes);
            std::optional<User> playing(std::in_place, station, playout);
            std::optional<User> capturing;
            if (capture) capturing.emplace(station, *capture);
            BoardState started = BoardWide(station.rig.State());
            EXPECT_NE(started, before);
            capturing.reset();
            playing.reset();
            BoardState expected = before;
            expected.watchdogTimeout = timeout.value_or(before.watchdogTimeout);
            EXPECT_EQ(BoardWide(station.rig.State()), expected);

            playing.emplace(station, playout);
            if (capture) capturing.emplace(station, *capture);
            started = BoardWide(station.rig.State());
            record.Garble(bytes);
            capturing.reset();
            playing.reset();
            // The capture's stop gives its stream back, as ever.
            started.streamApplication = before.streamApplication;
            started.streamProcess = before.streamProcess;
            started.watchdogTimeout = timeout.value_or(started.watchdogTimeout);
            EXPECT_EQ(BoardWide(station.rig.State()), started);

            // A failed start puts back what it found, such as the HDMI output's route, and not what the record holds.
            const BoardState found = station.rig.State();
            record.Garble(bytes);
            station.rig.FailOnce("AutoCirculateInitForOutput");
            {
                const Playout failing(station.module, playout.channel);
                for (const auto& [setting, value] : playout.settings) failing.Set(setting, value);
                EXPECT_NE(failing.Put(station.runtime.MakeFrame(playout.format).Get()), S_OK);
                EXPECT_EQ(failing.Close(), S_OK);
            }
            EXPECT_EQ(station.rig.State().routes, found.routes);
        }
    }
}

// Other processes read the record by its layout: each pair of relays has the entry of its number.
TEST(BoardWide, APlayoutThatAsksForABypassReliesOnTheEntryOfItsPair) {
    constexpr int kWatchdog12 = 1;
    constexpr int kWatchdog34 = 2;
    const struct {
        NTV2Channel channel;
        const wchar_t* bypass;
        int entry;
        int otherEntry;
    } cases[] = {
        {NTV2_CHANNEL1, L"bypass12.enable", kWatchdog12, kWatchdog34},
        {NTV2_CHANNEL3, L"bypass34.enable", kWatchdog34, kWatchdog12},
    };
    for (const auto& [channel, bypass, entry, otherEntry] : cases) {
        SCOPED_TRACE(entry);
        Station station(Clock::Stepped, DEVICE_ID_CORVID24);
        const Record record;
        ASSERT_TRUE(record.IsOpen());
        std::optional<User> user(std::in_place, station,
                                 Role{false, channel, eMVF_PAL, {{L"multiformat", L"false"}, {bypass, L"true"}}});
        EXPECT_EQ(record.UserOf(entry, channel), GetCurrentProcessId());
        EXPECT_EQ(record.UserOf(otherEntry, channel), 0U);
        user.reset();
        EXPECT_EQ(record.UserOf(entry, channel), 0U);
    }
}

// A start waits a bounded time for the record's mutex that another process holds, and is then refused as though the
// board were busy, leaving it as it was. Once the mutex is free the same start works.
TEST(BoardWide, AStartBesideAStalledHolderOfTheRecordIsRefusedAndLeavesTheBoard) {
    Station station;
    station.rig.Generate(Sdi(3), {.format = NTV2_FORMAT_625_5000});
    const Playout playout(station.module, NTV2_CHANNEL1);
    playout.Set(L"multiformat", L"false");
    Capture capture(station.module, NTV2_CHANNEL3);
    capture.Set(L"multiformat", L"false");
    const Frame picture = station.runtime.MakeFrame(eMVF_PAL);
    const BoardState before = station.rig.State();

    const CSmartHandle mutex(CreateMutexW(nullptr, TRUE, (RecordName() + L".Mutex").c_str()));
    ASSERT_TRUE(mutex);
    std::future<HRESULT> put = std::async(std::launch::async, [&] { return playout.Put(picture.Get()); });
    std::future<HRESULT> start = std::async(std::launch::async, [&] { return capture.Start(); });
    ASSERT_EQ(put.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(start.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(put.get(), kDeviceBusy);
    EXPECT_EQ(start.get(), kNoCurrentDevice);  // the source's answer to any start that fails
    BoardState open = before;                  // the capture's open has taken the stream
    open.streamApplication = station.rig.State().streamApplication;
    open.streamProcess = station.rig.State().streamProcess;
    EXPECT_EQ(station.rig.State(), open);
    ReleaseMutex(mutex.Get());

    EXPECT_EQ(playout.Put(picture.Get()), S_OK);
    EXPECT_EQ(capture.Start(), S_OK);
    StepToAFrame(station.rig, NTV2_CHANNEL3, capture);
    EXPECT_EQ(capture.Close(), S_OK);
    EXPECT_EQ(playout.Close(), S_OK);
}

// A failed start puts the HDMI output's picture and sound back also while another process keeps the record: it holds
// the board's turn, so nobody can have taken the output meanwhile.
TEST(BoardWide, AFailedStartPutsTheHdmiOutputBackBesideAStalledHolderOfTheRecord) {
    Station station(Clock::FreeRunning, DEVICE_ID_IO4KPLUS);
    const Playout playout(station.module, NTV2_CHANNEL1);
    const Frame picture = station.runtime.MakeFrame(eMVF_HD1080_50i);
    const BoardState before = station.rig.State();
    const auto hdmiPicture = [](const BoardState& _state) {
        const auto route = _state.routes.find(NTV2_XptHDMIOutInput);
        return route == _state.routes.end() ? NTV2_XptBlack : route->second;
    };

    // Its ring's Init comes after the HDMI output is taken, and is held only while the record is taken.
    station.rig.HoldOnce("AutoCirculateInitForOutput");
    station.rig.FailOnce("AutoCirculateInitForOutput");
    std::future<HRESULT> put = std::async(std::launch::async, [&] { return playout.Put(picture.Get()); });
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    const CSmartHandle mutex(CreateMutexW(nullptr, TRUE, (RecordName() + L".Mutex").c_str()));
    ASSERT_TRUE(mutex);
    EXPECT_NE(hdmiPicture(station.rig.State()), hdmiPicture(before));
    station.rig.Release();
    ASSERT_EQ(put.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(SUCCEEDED(put.get()));
    ReleaseMutex(mutex.Get());

    const BoardState after = station.rig.State();
    EXPECT_EQ(hdmiPicture(after), hdmiPicture(before));
    EXPECT_EQ(after.hdmi.audioSystem, before.hdmi.audioSystem);
    EXPECT_EQ(after.hdmi.audioChannels, before.hdmi.audioChannels);
}

// The board gives its stream back by process, and an open capture holds it before it holds any channel.
TEST(BoardWide, APlayoutStopLeavesTheStreamOfAnOpenCapture) {
    Station station(Clock::FreeRunning, DEVICE_ID_CORVID24);
    const Capture capture{station.module, NTV2_CHANNEL1};
    const BoardState open = station.rig.State();
    ASSERT_NE(open.streamApplication, 0U);
    {
        const Playout playout{station.module, NTV2_CHANNEL2};
        const Frame frame = station.runtime.MakeFrame(eMVF_PAL);
        for (int put = 0; put < 3; ++put) EXPECT_EQ(playout.Put(frame.Get()), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
    EXPECT_EQ(station.rig.State().streamApplication, open.streamApplication);
    EXPECT_EQ(station.rig.State().streamProcess, open.streamProcess);
}

// The stream has one owner in the process: a capture that opens while a playout's stop gives the stream back either
// comes after, and takes it anew, or is seen by the stop, which then leaves it.
TEST(BoardWide, ACaptureThatOpensWhileAPlayoutStopsHoldsTheStream) {
    Station station(Clock::FreeRunning, DEVICE_ID_CORVID24);
    const Playout playout{station.module, NTV2_CHANNEL2};
    playout.Set(L"multiformat", L"false");  // a stop without that mode gives the stream back
    ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_PAL).Get()), S_OK);

    station.rig.HoldOnce("ReleaseStreamForApplication");
    std::thread stop([&] { EXPECT_EQ(playout.Close(), S_OK); });
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    std::future<std::optional<Capture>> opened = std::async(
        std::launch::async, [&] { return std::optional<Capture>(std::in_place, station.module, NTV2_CHANNEL1); });
    // Time to overtake the stop, for an open that does not wait for it; what follows holds whether it did or not.
    opened.wait_for(std::chrono::seconds(2));
    station.rig.Release();
    stop.join();
    const std::optional<Capture> capture = opened.get();
    EXPECT_EQ(station.rig.State().streamApplication, NTV2_FOURCC('\'', 'Q', 'N', '\''));
    EXPECT_EQ(station.rig.State().streamProcess, static_cast<int32_t>(GetCurrentProcessId()));
    EXPECT_EQ(capture->Close(), S_OK);
}

// A capture's thread sets the board up for its input under the board's turn too, from its first change until its ring
// has started: a playout that would start meanwhile waits, and is refused once the set-up takes too long.
TEST(BoardWide, AStartBesideACapturesSetUpWaitsForItsRing) {
    Station station;
    station.rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
    Capture capture(station.module, NTV2_CHANNEL1);
    const Playout playout(station.module, NTV2_CHANNEL3);
    const Frame picture = station.runtime.MakeFrame(eMVF_HD1080_50i);

    // The first route of the set-up, which comes before the ring's own mutexes, waits inside the board.
    station.rig.HoldOnce("Connect");
    ASSERT_EQ(capture.Start(), S_OK);
    ASSERT_TRUE(station.rig.WaitUntilHeld());
    const BoardState settingUp = station.rig.State();
    EXPECT_EQ(playout.Put(picture.Get()), kDeviceBusy);
    EXPECT_EQ(station.rig.State(), settingUp);
    station.rig.Release();

    StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
    EXPECT_EQ(playout.Put(picture.Get()), S_OK);
    EXPECT_EQ(capture.Close(), S_OK);
    EXPECT_EQ(playout.Close(), S_OK);
}

// A start that fails puts back what it found. Had another channel started while it was under way, that one would lose
// what it relies on; so a second start waits for the first to keep or undo its changes, and answers that the board is
// busy when the first takes too long. The playout's start is held at each of its changes to the board in turn, and
// fails at its ring, after all of them; the capture's start comes in between.
struct Interleaving {
    const char* name;
    eMVideoFormat played;  // by the start that fails, on channel 1
    const wchar_t* multiformat;
    eMVideoFormat captured;  // on channel 5
    NTV2VideoFormat signal;
    bool squares;
};

constexpr Interleaving kInterleavings[] = {
    // The playout switches multi-format mode on; its undo would switch it off under the capture of another format.
    {"MultiFormatMode", eMVF_PAL, L"true", eMVF_HD1080_50i, NTV2_FORMAT_1080i_5000, false},
    // A 4K playout without that mode clears the routing first; its undo would clear the capture's routes too.
    {"Routes", eMVF_4K_UHD_25p, L"false", eMVF_4K_UHD_25p, NTV2_FORMAT_4x1920x1080p_2500, true},
};

// Each start beside waits for a while, so the calls are shared out among tests that run at once.
constexpr int kInterleavingShares = 8;

class StartBesideAnother : public testing::TestWithParam<std::tuple<Interleaving, int>> {
protected:
    struct Bench {
        explicit Bench(const Interleaving& _case)
            : playout(station.module, NTV2_CHANNEL1), picture(station.runtime.MakeFrame(_case.played)) {
            station.rig.Change([](BoardState& _state) { _state.multiFormat = false; });
            const Generator generator{.format = _case.signal};
            _case.squares ? station.rig.GenerateSquares(Sdi(5), generator) : station.rig.Generate(Sdi(5), generator);
            playout.Set(L"multiformat", _case.multiformat);
        }

        Station station;
        const Playout playout;
        Capture capture{station.module, NTV2_CHANNEL5};
        const Frame picture;
    };

    // Each change that the playout's start makes to the board, up to its ring's Init, which is refused. Between two
    // changes the board stays as it is, so a start that comes in before each comes in at every state of the other's
    // start. The ring's Init is left out: it is made under the set-up mutexes of the whole desktop, and held there it
    // would refuse the starts of every other program beside; the state before it is that at the change before, and the
    // undo's changes come after it.
    static std::vector<TracedCall> ChangesOfTheStart() {
        Bench bench(std::get<Interleaving>(GetParam()));
        bench.station.rig.FailOnce("AutoCirculateInitForOutput");
        bench.station.rig.StartTrace();
        EXPECT_FALSE(SUCCEEDED(bench.playout.Put(bench.picture.Get())));
        std::vector<TracedCall> calls = bench.station.rig.StopTrace();
        const auto ring = std::ranges::find(calls, "AutoCirculateInitForOutput", &TracedCall::name);
        if (ring != calls.end()) calls.erase(ring + 1, calls.end());
        std::erase_if(calls, [](const TracedCall& _call) {
            const std::string_view name = _call.name;
            return name.starts_with("Get") || name.starts_with("Is") || name.starts_with("Read") ||
                   name == "AutoCirculateGetStatus" || name == "AutoCirculateInitForOutput";
        });
        return calls;
    }
};

TEST_P(StartBesideAnother, WaitsUntilTheOtherHasKeptOrUndoneItsChanges) {
    const Interleaving& interleaving = std::get<Interleaving>(GetParam());
    const std::vector<TracedCall> calls = ChangesOfTheStart();
    ASSERT_GE(std::ssize(calls), kInterleavingShares);
    for (size_t index = std::get<int>(GetParam()); index < calls.size(); index += kInterleavingShares) {
        const TracedCall& call = calls[index];
        SCOPED_TRACE(call.name + " " + std::to_string(call.nth));
        Bench bench(interleaving);
        Rig& rig = bench.station.rig;
        const VidProps format = bench.capture.Format(interleaving.captured);

        rig.HoldOnce(call.name, call.nth);
        rig.FailOnce("AutoCirculateInitForOutput");
        HRESULT played = S_OK;
        std::thread player([&] { played = bench.playout.Put(bench.picture.Get()); });
        EXPECT_TRUE(rig.WaitUntilHeld());
        // The format of the host starts the capture.
        const HRESULT beside = bench.capture.As<IKXFormat>()->FormatVideoSet(eMFT_Input, &format);
        // Had it started, let its thread set the board up before the playout undoes its own changes.
        if (beside == S_OK) {
            EXPECT_TRUE(rig.WaitForCalls("AutoCirculateStart", 1));
        }
        EXPECT_EQ(beside, kFormatNotAccepted);
        rig.Release();
        player.join();
        EXPECT_FALSE(SUCCEEDED(played));

        if (beside != S_OK) bench.capture.Ask(format);
        const uint64_t rings = rig.CallCount("AutoCirculateStart");
        ASSERT_EQ(bench.capture.Start(), S_OK);
        // The capture runs undisturbed: no frame is lost, and none marks a break.
        uint32_t previous = PatternOf(StepToAFrame(rig, NTV2_CHANNEL5, bench.capture));
        for (int frame = 0; frame < 4; ++frame) {
            const Frame next = StepToAFrame(rig, NTV2_CHANNEL5, bench.capture);
            EXPECT_EQ(PatternOf(next), previous + 1);
            EXPECT_FALSE(IsBreak(next));
            previous = PatternOf(next);
        }
        // Nor did it have to set itself up again, which on a board costs frames.
        EXPECT_EQ(rig.CallCount("AutoCirculateStart"), rings + 1);
        EXPECT_EQ(bench.capture.Close(), S_OK);
        EXPECT_EQ(bench.playout.Close(), S_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(, StartBesideAnother,
                         testing::Combine(testing::ValuesIn(kInterleavings), testing::Range(0, kInterleavingShares)),
                         [](const auto& _info) {
                             return std::string(std::get<Interleaving>(_info.param).name) +
                                    std::to_string(std::get<int>(_info.param));
                         });

// A capture whose open found the stream with another application takes it at its next open, once that has let go.
TEST(BoardWide, ACaptureTakesTheStreamThatAnotherApplicationHadAtItsNextOpen) {
    Station station;
    const ULWord other = NTV2_FOURCC('O', 'T', 'H', 'R');
    station.rig.Change([=](BoardState& _state) {
        _state.streamApplication = other;
        _state.streamProcess = 1;
    });
    {
        const Capture refused{station.module, NTV2_CHANNEL1};
        EXPECT_EQ(station.rig.State().streamApplication, other);
        EXPECT_EQ(refused.Close(), S_OK);
    }
    station.rig.Change([](BoardState& _state) {
        _state.streamApplication = 0;
        _state.streamProcess = 0;
    });
    const Capture capture{station.module, NTV2_CHANNEL1};
    EXPECT_EQ(station.rig.State().streamApplication, NTV2_FOURCC('\'', 'Q', 'N', '\''));
    EXPECT_EQ(station.rig.State().streamProcess, static_cast<int32_t>(GetCurrentProcessId()));
}

}  // namespace
}  // namespace kx::test
