// What an SMPTE ST 2110 document says, as plain values. docs/st2110.md describes the keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/windows.h"

#include <ntv2config2110.h>

namespace kx {

using GrandMasterId = std::array<uint8_t, 8>;

struct Sfp2110Settings {
    std::string ipAddress;
    std::string subnetMask;
    std::string gateWay;
    bool enable = false;
};

struct Net2110Settings {
    bool setup4k = false;
    bool audioCombine = false;
    uint32_t ptpDomain = 0;
    GrandMasterId ptpPreferredGMID{};
    std::vector<Sfp2110Settings> sfps;  // SFP 1, then SFP 2
};

// A stream's way over one of the two SFPs. A sender's source address is that of its SFP.
struct Path2110 {
    std::string sourceAddress;
    std::string destinationAddress;
    uint32_t sourcePort = 0;
    uint32_t destinationPort = 0;
    bool enable = false;
};

// One entry of any of the six stream sections. Each kind leaves some fields unused.
struct Stream2110 {
    NTV2Stream stream = NTV2_STREAM_INVALID;
    bool enable = false;
    std::array<Path2110, 2> paths;
    uint32_t vlan = 0;
    uint32_t ssrc = 0;
    uint32_t ttl = 0;
    uint32_t payloadType = 0;
    NTV2VideoFormat videoFormat = NTV2_FORMAT_UNKNOWN;
    NTV2Channel audioDesignator = NTV2_CHANNEL_INVALID;
    uint32_t audioChannels = 0;
    uint32_t firstAudioChannel = 0;
    eNTV2PacketInterval audioPacketInterval = PACKET_INTERVAL_125uS;
};

using Streams2110 = std::vector<Stream2110>;

// The sections of one direction. One that the document lacks is empty.
struct Settings2110 {
    std::optional<Net2110Settings> network;
    std::optional<Streams2110> video;
    std::optional<Streams2110> audio;
    std::optional<Streams2110> anc;
};

// A name as AJA's demo programs take it, or a format's number. NTV2_FORMAT_UNKNOWN for any other text.
NTV2VideoFormat VideoFormatFromName(std::string_view _name);

}  // namespace kx
