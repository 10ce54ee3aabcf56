// What one IP board plays reaches a reader on another exactly when the document's senders and receivers agree.
#include <algorithm>

#include "st2110/ip_station.h"
#include "support/log_files.h"

namespace kx::test {
namespace {

using nlohmann::json;

TEST(Network, ExampleCarriesTheProgrammeToAnotherBoardAndToItsOwn) {
    IpStation station;
    EXPECT_EQ(station.FindingsOfLoop(), "");
    station.in.board = station.out.board;
    EXPECT_EQ(station.FindingsOfLoop(), "");
}

TEST(Network, SecondSfpCarriesItAlone) {
    const json secondOnly = {{"sfp1Enable", false}, {"sfp2Enable", true}};
    IpStation station(WithStreams(WithStreams(IpExample(), "receive", secondOnly), "transmit", secondOnly));
    EXPECT_EQ(station.FindingsOfLoop(), "");
}

TEST(Network, StreamsThatNameNoFormatFollowEachStart) {
    const json noFormat = {{"videoFormat", nullptr}};
    IpStation station(WithStreams(WithStreams(IpExample(), "receive", noFormat), "transmit", noFormat));
    for (const eMVideoFormat format : {eMVF_PAL, eMVF_HD720_5994p, eMVF_HD1080_50p}) {
        EXPECT_EQ(station.FindingsOfLoop(format), "") << "format " << format;
    }
}

TEST(Network, UhdTravelsAsFourStreams) {
    json document = IpExample();
    document["network2110"]["setup4k"] = true;
    document["receiveAudio2110"][0]["stream"] = "audio1";
    document["receiveAnc2110"][0]["stream"] = "anc1";
    const auto makeFour = [](json& _section, const char* _addressKey) {
        _section = json(4, _section[0]);
        for (int index = 0; index < 4; ++index) {
            const std::string number = std::to_string(index + 1);
            _section[index].update(
                {{"stream", "video" + number}, {_addressKey, "239.1.4." + number}, {"videoFormat", "uhd50"}});
        }
    };
    makeFour(document["transmitVideo2110"], "sfp1RemoteIPAddress");
    makeFour(document["receiveVideo2110"], "sfp1DestIPAddress");

    IpStation station(document);
    station.in.channel = NTV2_CHANNEL1;
    EXPECT_EQ(station.FindingsOfLoop(eMVF_4K_UHD_50p), "");
}

struct Mistake {
    const char* where;
    json value;
};

json ExampleWith(const Mistake& _mistake) {
    json document = IpExample();
    document.at(json::json_pointer(_mistake.where)) = _mistake.value;
    return document;
}

// Plays one frame with a tone and a cue, which then stays on air, and gives what a reader gets of it.
Frame SendOneFrame(IpStation& _station) {
    ntv2sim::Rig& rig = _station.rig;
    const Playout playout = _station.MakePlayout();
    Capture capture = _station.MakeCapture();
    const Programme programme(capture.Format(eMVF_HD1080_50i));
    EXPECT_EQ(playout.Put(programme.MakeFrame(*_station.runtime.Factory(), 0).Get()), S_OK);
    EXPECT_TRUE(rig.WaitForTransfers(_station.out, 1));
    // With no second frame, the output starts its ring two frames after its first.
    EXPECT_TRUE(rig.StepWhenWaiting(_station.out, 2));

    capture.Set(L"capture_cc", L"true");
    capture.Set(L"capture_vanc", L"true");
    const uint64_t looks = rig.CallCount("GetInputVideoFormat");
    EXPECT_EQ(capture.Start(), S_OK);
    // By its third look at the input, a capture that has found a signal is running.
    EXPECT_TRUE(rig.WaitForCalls("GetInputVideoFormat", looks + 3));
    if (rig.Status(_station.in).starts == 0) {
        rig.Step(Loop::kStepsOnTheWay);
        return capture.Take();
    }
    EXPECT_TRUE(rig.StepWhenWaiting(_station.in, Loop::kStepsOnTheWay));
    Frame frame = capture.Take();
    while (frame && !Programme::NumberOf(*frame)) frame = capture.Take();
    return frame;
}

std::string WhatArrives(const json& _document) {
    IpStation station(_document);
    const Frame frame = SendOneFrame(station);
    if (!frame) return "nothing";
    const bool hasSound = std::ranges::any_of(AudioOf<int32_t>(frame), std::identity());
    return std::string("picture") + (hasSound ? " sound" : "") + (TextOf(frame, L"SCTE-104") ? " cue" : "");
}

TEST(Network, OnlyStreamsWhoseEndsAgreeArrive) {
    const std::pair<Mistake, const char*> cases[] = {
        {{"/receiveVideo2110/0/sfp1srcIPAddress", ""}, "picture sound cue"},
        {{"/receiveVideo2110/0/sfp1DestPort", 5005}, "nothing"},
        {{"/receiveVideo2110/0/sfp1srcIPAddress", "10.1.0.11"}, "nothing"},
        {{"/receiveVideo2110/0/ssrc", 1002}, "nothing"},
        {{"/receiveVideo2110/0/videoFormat", "720p50"}, "nothing"},
        {{"/transmitVideo2110/0/sfp1Enable", false}, "nothing"},
        {{"/network2110/sfps/0/enable", false}, "nothing"},
        {{"/receiveAudio2110/0/sfp1DestPort", 5007}, "picture cue"},
        {{"/transmitAudio2110/0/designator", "channel3"}, "picture cue"},
        {{"/transmitAnc2110/0/sfp1RemotePort", 5009}, "picture sound"},
        {{"/receiveAnc2110/0/enable", false}, "picture sound"},
    };
    for (const auto& [mistake, arrives] : cases) EXPECT_EQ(WhatArrives(ExampleWith(mistake)), arrives) << mistake.where;
}

TEST(Network, PictureOfAnotherFormatThanItsStreamsDoesNotArriveAndIsWarnedOf) {
    const LogFiles log;
    const json otherFormat = {{"videoFormat", "720p50"}};
    EXPECT_EQ(WhatArrives(WithStreams(WithStreams(IpExample(), "receive", otherFormat), "transmit", otherFormat)),
              "nothing");
    const std::vector<LogLine> warnings = log.Lines("is set up for");
    ASSERT_EQ(warnings.size(), 1U) << log.Text();
    EXPECT_EQ(warnings[0].level, 3);
    EXPECT_NE(warnings[0].message.find("video stream 1 is set up for 720p_50, but the channel plays 1080i_50"),
              std::string::npos)
        << warnings[0].message;
}

TEST(Network, StartGoesOnWhenTheBoardRefusesItsSetUp) {
    IpStation station;
    ASSERT_EQ(station.FindingsOfLoop(), "");
    // The boards still have their streams from the first start.
    station.rig.FailAlways("SetNetworkConfiguration");
    EXPECT_EQ(station.FindingsOfLoop(), "");
}

// A document that wants another network than the example: SFP 2 down, another PTP domain and grand master.
json OtherNetwork() {
    json document = IpExample();
    document["network2110"]["sfps"][1]["enable"] = false;
    document["network2110"]["ptpDomain"] = 5;
    document["network2110"]["ptpPreferredGMID"] = "01-02-03-04-05-06-07-08";
    return document;
}

struct BoardNetwork {
    ntv2sim::NetworkState network;
    ULWord ptpDomain;
    ULWord arbiter;
    NTV2ReferenceSource reference;

    bool operator==(const BoardNetwork&) const = default;
};

BoardNetwork NetworkOf(ntv2sim::Rig& _rig, int _board) {
    ntv2sim::BoardState state = _rig.State(_board);
    return {_rig.Network(_board), state.registers[ntv2sim::kPtpDomainRegister],
            state.registers[ntv2sim::kArbiterRegister], state.reference};
}

// The interfaces are the board's: a channel that starts beside one that sends on them leaves them as that one has
// them, whatever its own document wants.
TEST(Network, AStartBesideARunningChannelKeepsItsNetwork) {
    const LogFiles log;
    IpStation station;
    const int board = station.out.board;
    const Playout playout = station.MakePlayout();
    ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
    const BoardNetwork running = NetworkOf(station.rig, board);

    // The first channel that the board lists for capture is its second.
    Capture capture(station.module, {NTV2_CHANNEL1, board});
    capture.Set(kIpConfig, AsText(OtherNetwork()));
    ASSERT_EQ(capture.Start(), S_OK);
    BoardNetwork beside = NetworkOf(station.rig, board);
    EXPECT_EQ(beside.network.interfaces, running.network.interfaces);
    // The capture's own streams are its own.
    beside.network.receivers = running.network.receivers;
    EXPECT_EQ(beside, running);
    EXPECT_EQ(log.Lines("stays as the channels that run have it").size(), 3U) << log.Text();
}

// A start that could not read the network, and so set none up, leaves it to the next start to set up.
TEST(Network, AStartThatCouldNotReadTheNetworkLeavesItToTheNext) {
    const LogFiles log;
    IpStation station;
    const int board = station.out.board;
    const Playout playout = station.MakePlayout();
    const BoardNetwork before = NetworkOf(station.rig, board);
    station.rig.FailOnce("GetPTPDomain");
    ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
    ASSERT_EQ(NetworkOf(station.rig, board).network.interfaces, before.network.interfaces);

    Capture capture(station.module, {NTV2_CHANNEL1, board});
    capture.Set(kIpConfig, AsText(OtherNetwork()));
    ASSERT_EQ(capture.Start(), S_OK);
    EXPECT_NE(NetworkOf(station.rig, board).network.interfaces, before.network.interfaces);
    EXPECT_TRUE(log.Lines("stays as the channels that run have it").empty()) << log.Text();
}

// A start that fails gives back the network that it found, which the last channel to run had left, and its senders.
TEST(Network, AFailedStartGivesBackTheNetworkThatItFound) {
    IpStation station;
    const Playout playout = station.MakePlayout();
    const Frame frame = station.runtime.MakeFrame(eMVF_HD1080_50i);
    ASSERT_EQ(playout.Put(frame.Get()), S_OK);
    ASSERT_EQ(playout.Close(), S_OK);
    const BoardNetwork found = NetworkOf(station.rig, station.out.board);

    json other = OtherNetwork();
    other["transmitVideo2110"][0]["ssrc"] = 2001;
    playout.Set(kIpConfig, AsText(other));
    // The ring is set up after the network, and a board may have no room for it.
    station.rig.FailOnce("AutoCirculateInitForOutput");
    EXPECT_FALSE(SUCCEEDED(playout.Put(frame.Get())));
    EXPECT_EQ(NetworkOf(station.rig, station.out.board), found);
}

// So does a capture's, with the receivers that it set up, which would go on taking in their streams.
TEST(Network, AFailedCaptureStartGivesBackTheNetworkAndTheReceiversThatItFound) {
    IpStation station;
    Capture capture = station.MakeCapture();
    ASSERT_EQ(capture.Start(), S_OK);
    ASSERT_EQ(capture.Close(), S_OK);
    const BoardNetwork found = NetworkOf(station.rig, station.in.board);

    json other = OtherNetwork();
    other["receiveVideo2110"][0]["sfp1DestPort"] = 5005;
    other["receiveAudio2110"][0]["ssrc"] = 1002;
    capture.Set(kIpConfig, AsText(other));
    // The board's multi-format mode, which the start reads after its streams, is not told.
    station.rig.FailOnce("GetMultiFormatMode");
    EXPECT_FALSE(SUCCEEDED(capture.Start()));
    EXPECT_EQ(NetworkOf(station.rig, station.in.board), found);
}

}  // namespace
}  // namespace kx::test
