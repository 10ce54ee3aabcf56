// The SMPTE ST 2110 settings of a simulated IP board, as AJA's SDK presents them. Any thread may call it.
#pragma once

#include <cstdint>
#include <string>

#include "ntv2card.h"

enum eSFP {
    SFP_1,
    SFP_2,
    SFP_INVALID,
};

enum eNTV2PacketInterval {
    PACKET_INTERVAL_125uS,
    PACKET_INTERVAL_1mS,
};

// What a receiver compares in a packet before it takes it.
constexpr uint32_t RX_MATCH_2110_VLAN = 0x01;
constexpr uint32_t RX_MATCH_2110_SOURCE_IP = 0x02;
constexpr uint32_t RX_MATCH_2110_DEST_IP = 0x04;
constexpr uint32_t RX_MATCH_2110_SOURCE_PORT = 0x08;
constexpr uint32_t RX_MATCH_2110_DEST_PORT = 0x10;
constexpr uint32_t RX_MATCH_2110_PAYLOAD = 0x20;
constexpr uint32_t RX_MATCH_2110_SSRC = 0x40;

class rx_2110Config {
public:
    uint32_t rxMatch = 0;
    std::string sourceIP;
    std::string destIP;
    uint32_t sourcePort = 0;
    uint32_t destPort = 0;
    uint32_t ssrc = 1000;
    uint16_t vlan = 1;
    uint16_t payloadType = 0;
    NTV2VideoFormat videoFormat = NTV2_FORMAT_UNKNOWN;
    uint32_t numAudioChannels = 2;
    eNTV2PacketInterval audioPktInterval = PACKET_INTERVAL_1mS;

    bool operator==(const rx_2110Config&) const = default;
};

// The arrays are by SFP.
class tx_2110Config {
public:
    std::string remoteIP[2];
    uint32_t localPort[2]{};
    uint32_t remotePort[2]{};
    uint16_t payloadType = 0;
    uint8_t ttl = 64;
    uint32_t ssrc = 1000;
    NTV2Channel channel = NTV2_CHANNEL1;
    NTV2VideoFormat videoFormat = NTV2_FORMAT_UNKNOWN;
    uint8_t numAudioChannels = 0;
    uint8_t firstAudioChannel = 0;
    eNTV2PacketInterval audioPktInterval = PACKET_INTERVAL_1mS;

    bool operator==(const tx_2110Config&) const = default;
};

// The board's network processor, which the configuration builds on. As in the SDK, what it tells of an SFP is for
// classes built on it.
class AJAExport CNTV2MBController {
public:
    explicit CNTV2MBController(CNTV2Card& _card) : m_card(_card) {}

protected:
    // Whether the interface has been configured since it was last disabled.
    bool GetSFPActive(eSFP _sfp);

    CNTV2Card& m_card;
};

// The getters read what the board holds, ready or not; an interface keeps its addresses when it is disabled.
class AJAExport CNTV2Config2110 : public CNTV2MBController {
public:
    CNTV2Config2110(CNTV2Card& _card) : CNTV2MBController(_card) {}

    bool SetPTPDomain(uint8_t _domain);
    bool GetPTPDomain(uint8_t& _domain);
    bool SetPTPPreferredGrandMasterId(const uint8_t _id[8]);
    bool GetPTPPreferredGrandMasterId(uint8_t (&_id)[8]);
    bool Set4KModeEnable(bool _enable);
    bool Get4KModeEnable(bool& _enable);
    bool SetAudioCombineEnable(bool _enable);
    bool GetAudioCombineEnable(bool& _enable);

    bool SetNetworkConfiguration(eSFP _sfp, std::string _address, std::string _subnetMask, std::string _gateway);
    bool GetNetworkConfiguration(eSFP _sfp, std::string& _address, std::string& _subnetMask, std::string& _gateway);
    bool DisableNetworkInterface(eSFP _sfp);

    // A stream needs its SFP configured first. Configuring a receiver switches it off.
    bool SetRxStreamConfiguration(eSFP _sfp, NTV2Stream _stream, const rx_2110Config& _config);
    bool SetRxStreamEnable(eSFP _sfp, NTV2Stream _stream, bool _enable);
    bool GetRxStreamConfiguration(eSFP _sfp, NTV2Stream _stream, rx_2110Config& _config);
    bool GetRxStreamEnable(eSFP _sfp, NTV2Stream _stream, bool& _enabled);
    bool SetTxStreamConfiguration(NTV2Stream _stream, const tx_2110Config& _config);
    bool GetTxStreamConfiguration(NTV2Stream _stream, tx_2110Config& _config);
    bool SetTxStreamEnable(NTV2Stream _stream, bool _enableSfp1, bool _enableSfp2 = false);
    bool GetTxStreamEnable(NTV2Stream _stream, bool& _sfp1Enabled, bool& _sfp2Enabled);
};
