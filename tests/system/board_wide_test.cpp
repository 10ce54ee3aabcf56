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

// On a board with fewer audio systems than outputs, a second playout would put the sound of the first on its own link.
// It goes out without sound instead, until it starts again when the system is free.
TEST(BoardWide, AnOutputNeverCarriesTheSoundOfAnother) {
    Station station(Clock::FreeRunning, DEVICE_ID_KONALHEPLUS);
    constexpr AudProps kStereo{.channels = 2, .sampleRate = 48000, .bitsPerSample = 16};
    const auto withSound = [&](int16_t _level) {
        Frame frame = station.runtime.MakeFrame(eMVF_PAL);
        PutAudio(frame, kStereo, std::vector<int16_t>(size_t{2} * 1920, _level));
        return frame;
    };
    const Frame ofFirst = withSound(1000);
    const Frame ofSecond = withSound(-1000);
    // Whose sound went out, by the sign of its samples.
    const auto whose = [](const std::vector<ntv2sim::Frame>& _frames) {
        std::set<int> signs;
        for (const ntv2sim::Frame& frame : _frames) {
            for (const int32_t sample : frame.audio.samples) {
                if (sample != 0) signs.insert(sample > 0 ? 1 : -1);
            }
        }
        return signs;
    };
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
    EXPECT_EQ(whose(station.rig.TakeRecorded(Sdi(1))), first);
    EXPECT_EQ(whose(station.rig.TakeRecorded(Sdi(2))), std::set<int>());

    EXPECT_EQ(playsFirst->Close(), S_OK);
    playsFirst.reset();
    EXPECT_EQ(playsSecond.Close(), S_OK);
    // The first's ring stays below 4K, and would hold a free-running clock up.
    station.rig.SetClock(Clock::Stepped);
    for (int put = 0; put < 6; ++put) {
        ASSERT_EQ(playsSecond.Put(ofSecond.Get()), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL2));
    }
    EXPECT_EQ(whose(station.rig.TakeRecorded(Sdi(2))), second);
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

// What another process has written in the record that is no value of its setting never reaches the board, at a start
// or at a stop: a start saves the board's own value in its place, which the stop puts back, and a stop after the record
// was garbled leaves the board's value. Any number is a time-out of the relays' watchdog, and so a dead user's.
TEST(BoardWide, AGarbledRecordPutsNoValueOnTheBoardThatItsSettingLacks) {
    constexpr int kWatchdogTimeout = 3;
    std::mt19937 noise(20);
    std::vector<uint8_t> noisy(kRecordBytes);
    std::ranges::generate(noisy, [&] { return static_cast<uint8_t>(noise()); });
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } patterns[] = {
        {"all 0xFF", std::vector<uint8_t>(kRecordBytes, 0xFF)},
        {"all 0x01", std::vector<uint8_t>(kRecordBytes, 0x01)},
        {"noise", noisy},
    };
    const struct {
        NTV2DeviceID model;
        Role playout;
    } benches[] = {
        {DEVICE_ID_CORVID88, {false, NTV2_CHANNEL1, eMVF_PAL, {{L"multiformat", L"false"}, {L"ref-in", L"external"}}}},
        {DEVICE_ID_CORVID24,
         {false,
          NTV2_CHANNEL1,
          eMVF_PAL,
          {{L"multiformat", L"false"}, {L"ref-in", L"external"}, {L"bypass12.enable", L"true"}}}},
    };
    const Role capture{true, NTV2_CHANNEL3, eMVF_PAL, {{L"multiformat", L"false"}}};
    for (const auto& [model, playout] : benches) {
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
            std::optional<User> capturing(std::in_place, station, capture);
            BoardState started = BoardWide(station.rig.State());
            EXPECT_NE(started, before);
            capturing.reset();
            playing.reset();
            BoardState expected = before;
            expected.watchdogTimeout = timeout.value_or(before.watchdogTimeout);
            EXPECT_EQ(BoardWide(station.rig.State()), expected);

            playing.emplace(station, playout);
            capturing.emplace(station, capture);
            started = BoardWide(station.rig.State());
            record.Garble(bytes);
            capturing.reset();
            playing.reset();
            // The capture's stop gives its stream back, as ever.
            started.streamApplication = before.streamApplication;
            started.streamProcess = before.streamProcess;
            started.watchdogTimeout = timeout.value_or(started.watchdogTimeout);
            EXPECT_EQ(BoardWide(station.rig.State()), started);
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

// A start that fails puts back what it found. Had another channel started while it was under way, that one would lose
// what it relies on; so a second start waits for the first to keep or undo its changes, and answers that the board is
// busy when the first takes too long.
TEST(BoardWide, AStartBesideAnotherWaitsUntilTheOtherHasKeptOrUndoneItsChanges) {
    const struct {
        const char* name;
        eMVideoFormat played;  // by the start that fails, on channel 1
        const wchar_t* multiformat;
        eMVideoFormat captured;  // on channel 5
        NTV2VideoFormat signal;
        bool squares;
    } cases[] = {
        // The playout switches multi-format mode on; its undo would switch it off under the capture of another format.
        {"multi-format mode", eMVF_PAL, L"true", eMVF_HD1080_50i, NTV2_FORMAT_1080i_5000, false},
        // A 4K playout without that mode clears the routing first; its undo would clear the capture's routes too.
        {"routes", eMVF_4K_UHD_25p, L"false", eMVF_4K_UHD_25p, NTV2_FORMAT_4x1920x1080p_2500, true},
    };
    for (const auto& [name, played, multiformat, captured, signal, squares] : cases) {
        SCOPED_TRACE(name);
        Station station;
        station.rig.Change([](BoardState& _state) { _state.multiFormat = false; });
        const Generator generator{.format = signal};
        squares ? station.rig.GenerateSquares(Sdi(5), generator) : station.rig.Generate(Sdi(5), generator);
        const Playout playout(station.module, NTV2_CHANNEL1);
        playout.Set(L"multiformat", multiformat);
        Capture capture(station.module, NTV2_CHANNEL5);
        const VidProps format = capture.Format(captured);

        // The playout's first route waits inside the board, and then fails.
        station.rig.HoldOnce("Connect");
        station.rig.FailOnce("Connect");
        HRESULT playedResult = S_OK;
        std::thread player([&, frame = station.runtime.MakeFrame(played)] { playedResult = playout.Put(frame.Get()); });
        EXPECT_TRUE(station.rig.WaitUntilHeld());
        // The format of the host starts the capture.
        const HRESULT beside = capture.As<IKXFormat>()->FormatVideoSet(eMFT_Input, &format);
        // Had it started, let its thread set the board up before the playout undoes its own changes.
        if (beside == S_OK) {
            EXPECT_TRUE(station.rig.WaitForCalls("AutoCirculateStart", 1));
        }
        EXPECT_EQ(beside, kFormatNotAccepted);
        station.rig.Release();
        player.join();
        EXPECT_EQ(playedResult, kFormatNotUsable);

        if (beside != S_OK) capture.Ask(format);
        ASSERT_EQ(capture.Start(), S_OK);
        // The capture runs undisturbed: no frame is lost, and none marks a break.
        uint32_t previous = PatternOf(StepToAFrame(station.rig, NTV2_CHANNEL5, capture));
        for (int frame = 0; frame < 4; ++frame) {
            const Frame next = StepToAFrame(station.rig, NTV2_CHANNEL5, capture);
            EXPECT_EQ(PatternOf(next), previous + 1);
            EXPECT_FALSE(IsBreak(next));
            previous = PatternOf(next);
        }
        // Nor did it have to set itself up again, which on a board costs frames.
        EXPECT_EQ(station.rig.CallCount("AutoCirculateStart"), 1);
        EXPECT_EQ(capture.Close(), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
}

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
