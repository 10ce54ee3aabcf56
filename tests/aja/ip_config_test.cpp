/*
 * Runs the ST 2110 configuration from its JSON text through to a simulated IP board. A test edits
 * the fixture's document, loads it into a capture and a playout configuration, applies one or
 * both, and reads back the simulator's senders, receivers and registers. Loading has to come
 * first, since a set-up without a document fails. The listing of channels takes the document from
 * the root node instead, and the last test, of format names, needs no board.
 */
#include "aja/ip_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include <ntv2sim/rig.h>

#include "aja/board_list.h"
#include "base/text.h"
#include "support/ip_example.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"

namespace kx {
namespace {

using nlohmann::json;

// Holds one simulated board, the document and both directions' configurations, which share the
// root node where the verdict on a load is left. Members are destroyed in reverse order, so the
// card goes before the rig that simulates it, and the runtime goes last.
class St2110 : public testing::Test {
protected:
    St2110() { m_card.Open(static_cast<UWord>(m_rig.AddBoard(DEVICE_ID_KONAIP_2110, "IP"))); }
    // Runs after each test of the fixture, so a test also fails if the simulator noted a misuse
    // during it.
    void TearDown() override { EXPECT_EQ(m_rig.Misuses(), std::vector<std::string>{}); }

    // Both directions read the same text or path and write to the same root, so the state returned
    // is the one that stands after the second load.
    std::wstring Load(const std::wstring& _value) {
        m_receive.Reload(_value, *m_root);
        m_transmit.Reload(_value, *m_root);
        return m_root->GetAttribute<std::wstring>(L"aja.ip_config.state");
    }
    // Edits of m_document reach the configurations only through this call. A failed ASSERT leaves
    // just this helper, and the calling test runs on.
    void Load() { ASSERT_EQ(Load(test::AsText(m_document)), L"valid"); }

    // Capture uses channel 2, so the tests look for its streams at index 1. With the unknown
    // format the document's own videoFormat applies.
    HRESULT Receive(NTV2VideoFormat _format = NTV2_FORMAT_UNKNOWN) { return SetUp(m_receive, NTV2_CHANNEL2, _format); }
    HRESULT Transmit(NTV2VideoFormat _format = NTV2_FORMAT_UNKNOWN) {
        return SetUp(m_transmit, NTV2_CHANNEL1, _format);
    }
    // As a start that succeeds, alone on the board.
    HRESULT SetUp(const IpConfig& _config, NTV2Channel _channel, NTV2VideoFormat _format) {
        const BoardChannel board{m_card, DEVICE_ID_KONAIP_2110, ChannelName{L"IP", L"IP", 0, _channel}};
        BoardChanges changes(m_card);
        const HRESULT result = _config.SetupBoard2110({board, changes}, _format, m_audioChannels);
        // Called whatever the result, because tests also read the board after a set-up that was
        // only partly done.
        changes.Keep(true);
        return result;
    }
    rx_2110Config Receiver(int _stream) { return m_rig.Network().receivers.at(_stream).config; }

    std::vector<std::wstring> Listed(Direction _direction) {
        m_root->SetAttribute(kIpConfigProperty, test::AsText(m_document));
        std::vector<std::wstring> names;
        for (const ListedChannel& channel : ListChannels(*m_root, _direction)) names.push_back(channel.name.deviceName);
        return names;
    }

    test::SimRuntime m_runtime;
    ntv2sim::Rig m_rig;
    CNTV2Card m_card;
    XMLParse::XMLNodePtr m_root = XMLParse::CreateNode();
    json m_document = test::IpExample();
    IpConfig m_receive{DEVICE_ID_KONAIP_2110, Direction::Capture, std::nullopt};
    IpConfig m_transmit{DEVICE_ID_KONAIP_2110, Direction::Playout, std::nullopt};
    int m_audioChannels = 0;
};

TEST_F(St2110, ExampleReachesTheBoard) {
    m_document["network2110"]["audioCombine"] = "true";
    // Mixed separators and mixed case are accepted. The four bytes given fill the front of the
    // eight-byte ID, and the rest become zero.
    m_document["network2110"]["ptpPreferredGMID"] = "08:00-11 fF";
    Load();
    ASSERT_EQ(Transmit(), S_OK);
    ASSERT_EQ(Receive(), S_OK);

    ntv2sim::BoardState state = m_rig.State();
    EXPECT_EQ(state.reference, NTV2_REFERENCE_SFP1_PTP);
    EXPECT_EQ(state.registers[0x42004], 127U);
    EXPECT_EQ(state.registers[0x85407], 0x10U);
    const ntv2sim::NetworkState network = m_rig.Network();
    EXPECT_EQ(network.grandMaster, (GrandMasterId{0x08, 0x00, 0x11, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(network.interfaces[SFP_2].gateway, "10.2.0.1");

    const ntv2sim::SenderState& audio = network.senders[NTV2_AUDIO1_STREAM];
    EXPECT_EQ(audio.enabled, (std::array{true, true}));
    EXPECT_EQ(audio.config.remoteIP[SFP_2], "239.2.0.2");
    EXPECT_EQ(audio.config.numAudioChannels, 16);
    EXPECT_EQ(audio.config.audioPktInterval, PACKET_INTERVAL_125uS);
    // Channel 2 takes the second stream of each kind and leaves the first one off.
    EXPECT_FALSE(network.receivers[NTV2_VIDEO1_STREAM].enabled);
    EXPECT_TRUE(network.receivers[NTV2_ANC1_STREAM + 1].enabled);
    EXPECT_EQ(Receiver(1).videoFormat, NTV2_FORMAT_1080i_5000);
    EXPECT_EQ(Receiver(1).rxMatch, 0x7EU);
    EXPECT_EQ(m_audioChannels, 16);
}

TEST_F(St2110, ReceiverMatchesOnlyWhatIsGivenRightly) {
    const test::OpenLog log;
    // Each value probes one way of being wrong or unusual. "TRUE" in capitals does not enable the
    // first interface, and the padded address is refused rather than trimmed. A port given as a
    // string is refused too, but the number 5004.9 is cut to 5004. The last value fits 32 bits
    // only if read as unsigned.
    m_document["receiveVideo2110"][0].update({{"sfp1Enable", "TRUE"},
                                              {"sfp2Enable", true},
                                              {"sfp2srcIPAddress", "10.2.0.10" + std::string(23, ' ')},
                                              {"sfp2srcPort", "5004"},
                                              {"sfp2DestPort", 5004.9},
                                              {"payloadType", json::array()},
                                              {"vlan", 7},
                                              {"ssrc", 0xFFFFFFFE}});
    Load();
    ASSERT_EQ(Receive(), S_OK);
    EXPECT_EQ(m_rig.Network().receivers[1].sfp, SFP_2);
    EXPECT_EQ(Receiver(1).sourceIP, "");
    EXPECT_EQ(Receiver(1).destPort, 5004U);
    EXPECT_EQ(Receiver(1).vlan, 7);
    EXPECT_EQ(Receiver(1).ssrc, 0xFFFFFFFE);
    // Compared with 0x7E for the plain example, one bit is new and three are gone, as many as the
    // fields that the log names below.
    EXPECT_EQ(Receiver(1).rxMatch, 0x55U);
    for (const char* key : {"sfp2srcIPAddress", "sfp2srcPort", "payloadType"}) EXPECT_TRUE(log.Contains(key)) << key;
}

TEST_F(St2110, UhdWithFourEntriesSetsUpFourQuarterStreams) {
    json& video = m_document["receiveVideo2110"];
    video[0].erase("videoFormat");
    // The passes load one, two and three entries. The second pass already names video1, yet
    // receiver 0 must stay off, because fewer than four entries do not make quarter streams. The
    // entry added by the last pass completes the four.
    for (const char* stream : {"video1", "video3", "video4"}) {
        Load();
        ASSERT_EQ(Receive(NTV2_FORMAT_4x1920x1080p_5994), S_OK);
        EXPECT_FALSE(m_rig.Network().receivers[0].enabled);
        video.push_back(video[0]);
        video.back()["stream"] = stream;
    }
    Load();
    ASSERT_EQ(Receive(NTV2_FORMAT_4x1920x1080p_5994), S_OK);
    for (int stream = 0; stream < 4; ++stream) EXPECT_EQ(Receiver(stream).videoFormat, NTV2_FORMAT_1080p_5994_A);
}

TEST_F(St2110, RefusedStepIsLoggedAndOnlyAStreamOrInterfaceEndsTheSetUp) {
    const test::OpenLog log;
    // Nothing has been loaded yet, so there is no configuration to apply.
    EXPECT_EQ(Receive(), E_FAIL);
    Load();
    m_rig.FailOnce("Set4KModeEnable");
    // The first stream is enabled before this refusal, which then ends the set-up: the video
    // sender is on, while the ancillary one has no address yet. The refused 4K mode before it is
    // logged but does not stop anything.
    m_rig.FailOnce("SetTxStreamEnable", 2);
    EXPECT_EQ(Transmit(), S_FALSE);
    EXPECT_TRUE(m_rig.Network().senders[NTV2_VIDEO1_STREAM].enabled[SFP_1]);
    EXPECT_EQ(m_rig.Network().senders[NTV2_ANC1_STREAM].config.remoteIP[SFP_1], "");
    for (const char* step : {"Set4KModeEnable", "SetTxStreamEnable"}) {
        ASSERT_EQ(log.Count(step), 1U) << log.Text();
        EXPECT_EQ(log.Lines(step)[0].level, 4);
    }
}

TEST_F(St2110, ReloadKeepsWhatTheNewDocumentLacksOrGetsWrong) {
    Load();
    // The wrong type for video leaves the earlier entries in force, whereas the empty list for
    // ancillary data is a proper value and replaces them.
    EXPECT_EQ(Load(LR"({"receiveVideo2110": 5, "receiveAnc2110": [], "see": "https://example.com"})"), L"valid");
    // The brackets balance, but nesting this deep has to be refused, not followed down until the
    // stack runs out.
    EXPECT_EQ(Load(std::wstring(100'000, L'[') + std::wstring(100'000, L']')), L"not_valid");
    EXPECT_EQ(Load(L"relative.json"), L"not_valid");
    EXPECT_FALSE(m_root->HasAttribute(L"aja.ip_config.string"));
    // The global keeps the value last given even though it was refused, while the attribute with
    // the document's text is gone.
    EXPECT_EQ(m_runtime.Global(L"aja.ip_config"), L"relative.json");

    ASSERT_EQ(Receive(), S_OK);
    EXPECT_TRUE(m_rig.Network().receivers[NTV2_VIDEO1_STREAM + 1].enabled);
    EXPECT_FALSE(m_rig.Network().receivers[NTV2_ANC1_STREAM + 1].enabled);
}

TEST_F(St2110, FileIsReadAsUtf8WhateverItsName) {
    const test::TempFolder folder;
    const std::filesystem::path file = folder.Path() / L"\u4E2D \u00E9.json";
    // The file does not exist yet, which gives no verdict at all.
    EXPECT_EQ(Load(file), L"");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load. C3 BC is the UTF-8 form of U+00FC, expected below.
    std::ofstream(file) << "{\"studio\":\"Z\xC3\xBCrich\"}";
    EXPECT_EQ(Load(file), L"valid");
    EXPECT_EQ(m_root->GetAttribute<std::wstring>(L"aja.ip_config.string"), L"{\n \"studio\": \"Z\u00FCrich\"\n}");
    std::ofstream(file) << "{} {}";
    EXPECT_EQ(Load(file), L"not_valid");
}

TEST_F(St2110, ChannelsAreThoseOfTheEnabledEntries) {
    m_document["receiveVideo2110"] = {{{"stream", "video1"}, {"enable", false}},
                                      {{"stream", "video4"}, {"enable", true}},
                                      {{"stream", "Video3"}, {"enable", true}},
                                      {{"stream", "video2"}, {"enable", true}},
                                      {{"stream", "video3"}, {"enable", true}}};
    // The order is the document's. The disabled entry and the capitalised "Video3" are left out,
    // and so is the fifth entry although it is enabled.
    EXPECT_EQ(Listed(Direction::Capture), (std::vector<std::wstring>{L"AJA IP Ch 4", L"AJA IP Ch 2"}));
    // A single enabled entry gives the board's name without a channel number.
    EXPECT_EQ(Listed(Direction::Playout), std::vector<std::wstring>{L"AJA IP"});
    m_document.erase("transmitVideo2110");
    // Without the key, the board's four channels are all listed.
    EXPECT_EQ(Listed(Direction::Playout).size(), 4U);
}

TEST_F(St2110, MutatedDocumentsAreJudgedAndNeverThrow) {
    test::IpMutations mutations;
    for (int round = 0; round < 300; ++round) {
        const std::wstring text = mutations.Next();
        // The JSON library serves as the judge of each text. The results of the set-ups below are
        // ignored, since any refusal is fine as long as nothing throws. The configurations live on
        // between rounds, so each document lands on top of what earlier ones left.
        ASSERT_EQ(Load(text), json::accept(Narrow(text)) ? L"valid" : L"not_valid") << text;
        Receive();
        Transmit();
    }
}

TEST(VideoFormatNames, AreThoseOfTheDemosAndTheNumbers) {
    // A decimal number is taken as the format itself, but not with a leading zero, and not 31,
    // which has no own format. Names are case-sensitive, and 0 means not recognised.
    const std::pair<const char*, int> cases[] = {{"1080i50", 1},   {"1080p50", 23}, {"1080p", 19}, {"625i", 33},
                                                 {"uhd5994", 101}, {"8k60", 409},   {"203", 203},  {"0203", 0},
                                                 {"31", 0},        {"UHD", 0},      {"", 0},       {"sd 525i", 0}};
    for (const auto& [name, format] : cases) EXPECT_EQ(VideoFormatFromName(name), format) << name;
}

}  // namespace
}  // namespace kx
