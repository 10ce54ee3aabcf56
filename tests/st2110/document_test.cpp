// How a host gives the document: before an object is made, and while its channel runs.
#include <kestrix/results.h>

#include <thread>

#include "com/bstr.h"
#include "st2110/ip_station.h"
#include "support/temp_folder.h"

namespace kx::test {
namespace {

using nlohmann::json;
using Names = std::vector<std::wstring>;

// What follows the first board's name in each name that is listed for it.
Names ChannelsOf(const Device& _device) {
    // Copying character by character into a wide string is right only for plain ASCII names. A
    // device listed under the bare board name comes out as an empty string.
    const std::string board = "AJA " + OwnBoardName(0);
    const std::wstring prefix(board.begin(), board.end());
    Names names;
    int count = 0;
    ThrowIfFailed(_device.As<IKXDevice>()->DeviceGetCount(eMDT_Video, &count));
    for (int index = 0; index < count; ++index) {
        CComBSTR name;
        ThrowIfFailed(_device.As<IKXDevice>()->DeviceGetByIndex(eMDT_Video, index, name.Put(), nullptr));
        if (name.View().starts_with(prefix)) names.emplace_back(name.View().substr(prefix.size()));
    }
    return names;
}

// Sender and receiver get the same port, so a loop between them still closes. The video, audio and
// ancillary streams share it too, which makes a mix of two documents easy to see.
json ExampleOnPort(int _port) {
    return WithStreams(WithStreams(IpExample(), "receive", {{"sfp1DestPort", _port}}), "transmit",
                       {{"sfp1RemotePort", _port}});
}

// Of the video, audio and ancillary streams that the capture's channel receives.
std::array<uint32_t, 3> ReceivingPorts(IpStation& _station) {
    const ntv2sim::NetworkState network = _station.rig.Network(_station.in.board);
    // The receivers of one kind lie side by side by channel, so the index is the first stream of
    // the kind plus the channel.
    const auto port = [&](int _first) { return network.receivers.at(_first + _station.in.channel).config.destPort; };
    return {port(NTV2_VIDEO1_STREAM), port(NTV2_AUDIO1_STREAM), port(NTV2_ANC1_STREAM)};
}

TEST(Document, ListsTheChannelsOfItsEnabledVideoEntries) {
    json document = IpExample();
    // The order of the entries decides the order of the names: video4 comes before video2, and the
    // disabled video1 is left out. The transmit entries stay as in the example.
    document["receiveVideo2110"] = {{{"stream", "video1"}, {"enable", false}},
                                    {{"stream", "video4"}, {"enable", true}},
                                    {{"stream", "video2"}, {"enable", true}}};
    const TempFolder folder;
    // The letter outside ASCII catches a path that is narrowed on its way to the file.
    const std::filesystem::path file = folder.Path() / L"Z\u00FCrich.json";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before an object reads it.
    std::ofstream(file) << document;
    const Names all = {L" Ch 1", L" Ch 2", L" Ch 3", L" Ch 4"};
    // A document that is empty, missing or unreadable lists all four channels. So does the last
    // one, which parses but has an object where the list belongs. The state tells these apart:
    // empty when there is no document, not_valid when it does not parse.
    const struct {
        std::wstring value;
        const wchar_t* state;
        Names inputs;
        Names outputs;
    } cases[] = {
        {file, L"valid", {L" Ch 4", L" Ch 2"}, {L""}},
        {L"", L"", all, all},
        {folder.Path() / L"missing.json", L"", all, all},
        {L"{", L"not_valid", all, all},
        {LR"({"receiveVideo2110": {"stream": "video1"}})", L"valid", all, all},
    };

    const IpStation station;
    for (const auto& [value, state, inputs, outputs] : cases) {
        SCOPED_TRACE(value);
        // Set before the objects are made, because they take their document from the global value
        // when they are created.
        station.runtime.SetGlobal(kIpConfig, value.c_str());
        const Capture capture = station.MakeCapture();
        const Playout playout = station.MakePlayout();
        EXPECT_EQ(ChannelsOf(capture), inputs);
        EXPECT_EQ(ChannelsOf(playout), outputs);
        EXPECT_EQ(capture.Get(kIpConfigState), state);
        EXPECT_EQ(playout.Get(kIpConfigState), state);
    }
}

TEST(Document, ReloadLeavesChannelsRunningAndCountsFromTheirNextStart) {
    IpStation station;
    const Playout playout = station.MakePlayout();
    const Capture capture = station.MakeCapture();
    // The state speaks of syntax alone, so the third text is valid although its values have the
    // wrong types. The 100,000 open brackets must be rejected without exhausting the stack.
    const std::pair<std::wstring, const wchar_t*> reloads[] = {
        {L"not a document", L"not_valid"},
        {AsText(ExampleOnPort(6000)), L"valid"},
        {LR"({"network2110": 7, "receiveVideo2110": true, "transmitAudio2110": "none"})", L"valid"},
        {std::wstring(100'000, L'['), L"not_valid"},
    };
    Loop loop = station.StartLoop(playout, capture);
    for (const auto& [value, state] : reloads) {
        for (const Device* device : std::array<const Device*, 2>{&playout, &capture}) {
            device->Set(kIpConfig, value);
            EXPECT_EQ(device->Get(kIpConfigState), state);
        }
        loop.Run(3);
    }
    EXPECT_EQ(loop.Findings(), "");
    EXPECT_EQ(station.rig.Status(station.out).starts, 1U);
    EXPECT_EQ(station.rig.Status(station.in).starts, 1U);
    // The running channel keeps the ports it started with, although the document on port 6000 has
    // been accepted.
    EXPECT_EQ(ReceivingPorts(station), (std::array{5004U, 5006U, 5008U}));

    capture.Close();
    playout.Close();
    Loop moved = station.StartLoop(playout, capture);
    moved.Run();
    EXPECT_EQ(moved.Findings(), "");
    // The new start uses the second text. Neither the wrongly typed one nor the invalid one after
    // it has displaced its ports.
    EXPECT_EQ(ReceivingPorts(station), (std::array{6000U, 6000U, 6000U}));
}

TEST(Document, SetOnOneObjectIsWhatLaterObjectsStartFrom) {
    IpStation station(json::object());
    // The playout is gone at the end of this statement. What it was given must outlive it, because
    // the station itself began with an empty document.
    station.MakePlayout().Set(kIpConfig, AsText(IpExample()));
    EXPECT_EQ(station.FindingsOfLoop(), "");
}

TEST(Document, StartBesideAReloadUsesOneDocumentWhole) {
    IpStation station(ExampleOnPort(6000));
    Capture capture = station.MakeCapture();
    // Declared after the capture, so its destructor stops and joins the thread before the capture
    // it uses is destroyed.
    const std::jthread reloader([&](const std::stop_token& _stop) {
        const std::wstring documents[] = {AsText(ExampleOnPort(6000)), AsText(ExampleOnPort(7000))};
        for (size_t round = 0; !_stop.stop_requested(); ++round) capture.Set(kIpConfig, documents[round % 2]);
    });
    for (int start = 0; start < 40; ++start) {
        ASSERT_EQ(capture.Start(), S_OK);
        const auto [video, audio, anc] = ReceivingPorts(station);
        // The three ports agree only if the start read a single document. A 6000 beside a 7000
        // would mean that the reload got in between, and a port below 6000 that the example's own
        // values had come through.
        ASSERT_TRUE(video >= 6000 && audio == video && anc == video) << video << ' ' << audio << ' ' << anc;
        capture.Close();
    }
}

TEST(Document, MutationsNeitherFailAnObjectNorDisturbARunningChannel) {
    IpStation station;
    const Playout playout = station.MakePlayout();
    const Capture capture = station.MakeCapture();
    Loop loop = station.StartLoop(playout, capture);
    IpMutations mutations;
    for (int round = 0; round < 40; ++round) {
        const std::wstring text = mutations.Next();
        SCOPED_TRACE(text);
        // The expected state comes from the JSON library itself, so a mutation may be valid or not
        // without the test knowing which.
        const wchar_t* state = json::accept(text) ? L"valid" : L"not_valid";
        for (const Device* device : std::array<const Device*, 2>{&playout, &capture}) {
            device->Set(kIpConfig, text);
            EXPECT_EQ(device->Get(kIpConfigState), state);
        }
        // A document can leave a class without channels.
        for (const CLSID& clsid : {__uuidof(KXCaptureAJA2), __uuidof(KXRendererAJA2)}) {
            CComPtr<IUnknown> object;
            const HRESULT made = station.module.Create(clsid, object);
            // kNoDevice is allowed because a mutated document may disable every entry of a class.
            // Any other failure would mean that the text broke the creation.
            ASSERT_TRUE(made == S_OK || made == kNoDevice) << std::hex << made;
            if (object) {
                EXPECT_EQ(Device(object).Get(kIpConfigState), state);
            }
        }
        // Running the loop after each document lets a disturbance reach the findings, which are
        // read once at the end.
        loop.Run(1);
    }
    EXPECT_EQ(loop.Findings(), "");
}

}  // namespace
}  // namespace kx::test
