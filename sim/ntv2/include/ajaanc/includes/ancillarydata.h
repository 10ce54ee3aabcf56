// One digital ancillary packet (SMPTE ST 291) and its place in the raster. A plain value.
#pragma once

#include <vector>

#include "ajabase/common/types.h"
#include "ntv2publicinterface.h"

enum AJAAncDataLink { AJAAncDataLink_A, AJAAncDataLink_B, AJAAncDataLink_Unknown };
enum AJAAncDataStream { AJAAncDataStream_1, AJAAncDataStream_2, AJAAncDataStream_Unknown = 4 };
enum AJAAncDataChannel { AJAAncDataChannel_C, AJAAncDataChannel_Y, AJAAncDataChannel_Unknown };
enum AJAAncDataSpace { AJAAncDataSpace_VANC, AJAAncDataSpace_HANC, AJAAncDataSpace_Unknown };

inline constexpr std::uint16_t AJAAncDataLineNumber_Unknown = 0;
inline constexpr std::uint16_t AJAAncDataHorizOffset_Unknown = 0;
inline constexpr std::uint16_t AJAAncDataHorizOffset_AnyVanc = 0xFFD;
inline constexpr std::uint16_t AJAAncDataHorizOffset_AnyHanc = 0xFFE;

class AJAExport AJAAncDataLoc {
public:
    // The space is ignored: it follows from the offset.
    AJAAncDataLoc(AJAAncDataLink _link = AJAAncDataLink_Unknown, AJAAncDataChannel _channel = AJAAncDataChannel_Unknown,
                  AJAAncDataSpace _space = AJAAncDataSpace_Unknown, std::uint16_t _line = AJAAncDataLineNumber_Unknown,
                  std::uint16_t _offset = AJAAncDataHorizOffset_Unknown, AJAAncDataStream _stream = AJAAncDataStream_1);

    AJAAncDataLoc& SetDataLink(AJAAncDataLink _link);
    AJAAncDataLoc& SetDataStream(AJAAncDataStream _stream);
    AJAAncDataLoc& SetDataChannel(AJAAncDataChannel _channel);
    AJAAncDataLoc& SetLineNumber(std::uint16_t _line);
    AJAAncDataLoc& SetHorizontalOffset(std::uint16_t _offset);

    AJAAncDataLink GetDataLink() const { return m_link; }
    AJAAncDataStream GetDataStream() const { return m_stream; }
    AJAAncDataChannel GetDataChannel() const { return m_channel; }
    std::uint16_t GetLineNumber() const { return m_line; }
    AJAAncDataSpace GetDataSpace() const;

    // The order of transmission. Within a line VANC comes first, then HANC, then packets with a stated offset.
    bool operator<(const AJAAncDataLoc& _other) const;

private:
    AJAAncDataLink m_link;
    AJAAncDataStream m_stream;
    AJAAncDataChannel m_channel;
    std::uint16_t m_line;
    std::uint16_t m_offset;
};

class AJAExport AJAAncillaryData {
public:
    AJAAncillaryData() = default;
    AJAAncillaryData(const AJAAncillaryData&) = default;
    AJAAncillaryData& operator=(const AJAAncillaryData&) = default;
    virtual ~AJAAncillaryData() = default;

    // The caller owns the copy.
    virtual AJAAncillaryData* Clone() const;

    AJAStatus SetDID(std::uint8_t _did);
    AJAStatus SetSID(std::uint8_t _sid);
    // Refuses an unknown link, stream or channel.
    AJAStatus SetDataLocation(const AJAAncDataLoc& _location);
    AJAStatus SetLocationLineNumber(std::uint16_t _line);
    AJAStatus SetPayloadData(const std::uint8_t* _payload, std::uint32_t _size);
    // Takes a whole packet as 10-bit words, from the ancillary data flag to the checksum.
    AJAStatus SetFromSMPTE334(const std::uint16_t* _words, std::uint32_t _count, const AJAAncDataLoc& _location);
    // Only checks: a packet is always sent with the sum of its bytes.
    AJAStatus SetChecksum(std::uint8_t _checksum, bool _validate = false);

    const AJAAncDataLoc& GetDataLocation() const { return m_location; }
    std::uint16_t GetLocationLineNumber() const { return m_location.GetLineNumber(); }
    std::uint8_t Calculate8BitChecksum() const;

    // Lets a packet of a known kind write its identifiers and payload.
    virtual AJAStatus GeneratePayloadData() { return AJA_STATUS_SUCCESS; }
    // Writes the packet in the board's format. A payload is cut at 255 bytes without a word.
    AJAStatus GenerateTransmitData(std::uint8_t* _buffer, std::size_t _capacity, std::uint32_t& _written);

private:
    std::uint8_t m_did = 0;
    std::uint8_t m_sid = 0;
    AJAAncDataLoc m_location{AJAAncDataLink_A, AJAAncDataChannel_Y, AJAAncDataSpace_VANC, AJAAncDataLineNumber_Unknown,
                             AJAAncDataHorizOffset_AnyVanc};
    std::vector<std::uint8_t> m_payload;
};
