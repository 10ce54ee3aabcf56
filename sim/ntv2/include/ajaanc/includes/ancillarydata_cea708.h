// An SMPTE ST 334-1 packet whose payload is a caption distribution packet. A plain value.
#pragma once

#include "ajaanc/includes/ancillarydata.h"

inline constexpr std::uint8_t AJAAncillaryData_CEA708_DID = 0x61;
inline constexpr std::uint8_t AJAAncillaryData_CEA708_SID = 0x01;

class AJAExport AJAAncillaryData_Cea708 : public AJAAncillaryData {
public:
    AJAAncillaryData_Cea708* Clone() const override;
    AJAStatus GeneratePayloadData() override;
};
