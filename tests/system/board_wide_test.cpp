// What belongs to a whole board, rather than to one channel, is put back by the last channel that relies on it.
#include <optional>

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
// the other's sound. The first to start sets them, and the other takes them as they are.
TEST(BoardWide, AnInputAndAnOutputOfOneAudioSystemKeepTheChannelsOfTheFirst) {
    for (const bool playsFirst : {true, false}) {
        SCOPED_TRACE(playsFirst ? "the output first" : "the input first");
        Station station(Clock::Stepped, DEVICE_ID_CORVID1);
        station.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000});
        Capture capture(station.module, NTV2_CHANNEL1);
        const Playout playout(station.module, NTV2_CHANNEL1);  // the board's one output, of its second frame store
        const Frame picture = station.runtime.MakeFrame(eMVF_PAL);
        const auto play = [&] { EXPECT_EQ(playout.Put(picture.Get()), S_OK); };
        // A capture that asks for eight channels.
        const auto record = [&] {
            const AudProps eight{.channels = 8, .sampleRate = 48000, .bitsPerSample = 32};
            EXPECT_EQ(capture.As<IKXFormat>()->FormatAudioSet(eMFT_Input, &eight), S_OK);
            EXPECT_EQ(capture.Start(), S_OK);
            // Its thread sets the board up: the input is first only once its ring has started.
            EXPECT_TRUE(
                station.rig.WaitForStatus(NTV2_CHANNEL1, [](const ChannelStatus& _in) { return _in.starts > 0; }));
        };
        if (playsFirst) play();
        record();
        if (!playsFirst) play();
        const int channels = playsFirst ? 16 : 8;
        EXPECT_EQ(station.rig.State().audio[0].channels, channels);
        EXPECT_EQ(InfoOf(StepToAFrame(station.rig, NTV2_CHANNEL1, capture)).props.audio.channels, channels);
        EXPECT_EQ(capture.Close(), S_OK);
        EXPECT_EQ(station.rig.State().audio[0].channels, channels);
        EXPECT_EQ(playout.Close(), S_OK);
    }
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

}  // namespace
}  // namespace kx::test
