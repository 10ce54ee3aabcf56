/*
 * Has the parser turn the frame's SCTE-104 text into hex digits and attributes on a scratch node,
 * then builds one packet from them; a frame without the text leaves the list untouched.
 */
#include "playout/cue_inserter.h"

#include "base/text.h"
#include "com/bstr.h"
#include "log/log.h"
#include "scte104/scte104_parser.h"

namespace kx {
namespace {

constexpr int kDefaultCueLine = 12;

}  // namespace

void EmbeddCue(IKXFrame& _frame, AJAAncillaryList& _packets) {
    CComBSTR text;
    if (FAILED(_frame.StrGet(CComBSTR(kItemScte104).Get(), text.Put())) || text.IsEmpty()) return;
    const XMLParse::XMLNodePtr node = XMLParse::CreateNode(kItemScte104);
    // Anything but a plain S_OK ends here, other success codes included, before a packet is begun.
    if (const HRESULT result = SCTE104Parser::Str2ANC(text.View(), node); result != S_OK) {
        KX_LOG(kLogError, L"The SCTE-104 text of a frame is NOT SENT hr=%08X", result);
        return;
    }
    const std::wstring digits = node->GetText();
    // Two digits make a byte: eight digits give a payload of four.
    std::vector<uint8_t> payload(digits.size() / 2);
    HexStr2Bytes(digits, payload);

    AJAAncillaryData packet;
    packet.SetDID(static_cast<uint8_t>(node->GetAttribute<DWORD>(L"DID")));
    packet.SetSID(static_cast<uint8_t>(node->GetAttribute<DWORD>(L"SDID")));
    packet.SetLocationLineNumber(static_cast<uint16_t>(node->GetAttribute<int>(L"line", kDefaultCueLine)));
    packet.SetPayloadData(payload.data(), static_cast<uint32_t>(payload.size()));
    packet.SetChecksum(packet.Calculate8BitChecksum(), true);
    _packets.AddAncillaryData(packet);
}

}  // namespace kx
