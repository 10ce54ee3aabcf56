// What one cue costs the thread of its frame: a splice request with a segmentation descriptor.
#include <stdexcept>
#include <string>

#include "scte104/scte104_parser.h"
#include "support/figure.h"

namespace kx::bench {
namespace {

using XMLParse::CreateNode;
using XMLParse::XMLNodePtr;

// `Build` compares its result with this text character by character, so the case of the digits
// matters as well as their values.
constexpr const wchar_t* kPayload =
    L"08FFFF00400000070000000002"
    L"0101000E010000123400090FA0012C000001"
    L"010B001E0000000100003C030C414243443030303130303048300102000101010103";

XMLNodePtr Packet() {
    XMLNodePtr packet = CreateNode(L"packet");
    packet->SetAttribute(L"DID", 0x41U);
    packet->SetAttribute(L"SDID", 0x07U);
    packet->SetText(kPayload);
    return packet;
}

// Anything but `S_OK` throws, so a cue that was turned down is never timed as a quick parse.
XMLNodePtr Message(const XMLNodePtr& _packet) {
    XMLNodePtr message = CreateNode(kItemScte104);
    if (SCTE104Parser::ParseData(_packet, message) != S_OK) throw std::runtime_error("The cue was not parsed");
    return message;
}

// The packet is made once outside the clock, whereas the message node is created and destroyed
// within each timed call.
double Parse() {
    const XMLNodePtr packet = Packet();
    return MedianMicroseconds([&] { Message(packet); }, 10);
}

// A round trip: the payload is parsed to XML once, then each timed call builds a packet from it
// and checks the text, so the comparison is part of the figure.
double Build() {
    const std::wstring text = L"<SCTE104>" + Message(Packet())->GetXML() + L"</SCTE104>";
    const auto build = [&] {
        const XMLNodePtr packet = CreateNode(kItemScte104);
        SCTE104Parser::Str2ANC(text, packet);
        if (packet->GetText() != kPayload) throw std::runtime_error("The cue was not built");
    };
    return MedianMicroseconds(build, 10);
}

const Figure kParse("scte104.parse", "us", Parse);
const Figure kBuild("scte104.build", "us", Build);

}  // namespace
}  // namespace kx::bench
