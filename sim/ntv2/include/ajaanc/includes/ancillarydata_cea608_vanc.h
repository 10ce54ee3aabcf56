// An SMPTE ST 334-1 packet with one CEA-608 byte pair. A plain value.
#pragma once

#include "ajaanc/includes/ancillarydata.h"

inline constexpr std::uint8_t AJAAncillaryData_Cea608_Vanc_DID = 0x61;
inline constexpr std::uint8_t AJAAncillaryData_Cea608_Vanc_SID = 0x02;

class AJAExport AJAAncillaryData_Cea608_Vanc : public AJAAncillaryData {
public:
    AJAAncillaryData_Cea608_Vanc* Clone() const override;
    AJAStatus GeneratePayloadData() override;

    AJAStatus SetCEA608Bytes(std::uint8_t _first, std::uint8_t _second);
    // The field and line that the payload names, at first field 1 and 12. Where the packet travels is set apart.
    AJAStatus SetLine(bool _field2, std::uint8_t _line);

private:
    std::uint8_t m_first = 0x80;
    std::uint8_t m_second = 0x80;
    bool m_field2 = false;
    std::uint8_t m_line = 12;
};
