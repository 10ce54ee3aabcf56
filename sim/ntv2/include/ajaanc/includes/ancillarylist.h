// The ancillary packets of one frame. It does not lock: one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "ajaanc/includes/ancillarydata.h"

class AJAExport AJAAncillaryList {
public:
    AJAAncillaryList() = default;
    AJAAncillaryList(const AJAAncillaryList&) = delete;
    AJAAncillaryList& operator=(const AJAAncillaryList&) = delete;
    ~AJAAncillaryList() = default;

    // Both add a copy.
    AJAStatus AddAncillaryData(const AJAAncillaryData* _packet);
    AJAStatus AddAncillaryData(const AJAAncillaryData& _packet) { return AddAncillaryData(&_packet); }
    std::uint32_t CountAncillaryData() const { return static_cast<std::uint32_t>(m_packets.size()); }
    AJAStatus Clear();

    // Clears both buffers and writes the packets in raster order, stopping at the first that does not fit.
    // Packets for a buffer that is missing or exactly full are left out without a word.
    AJAStatus GetTransmitData(NTV2Buffer& _field1, NTV2Buffer& _field2, bool _progressive = true,
                              std::uint32_t _field2StartLine = 0);

private:
    std::vector<std::unique_ptr<AJAAncillaryData>> m_packets;
};
