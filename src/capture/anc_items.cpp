/*
 * Turns the wanted packets of a buffer into XML texts on the frame. ReadAndEmbeddANC first gathers
 * the packets under one node for each line, since only a complete line shows whether a packet
 * stands alone. AttachLine then tries packets as SCTE-104 messages and sets the texts of the
 * lines, and the lists of line numbers follow last.
 */
#include "capture/anc_items.h"

#include "base/text.h"
#include "capture/anc_packets.h"
#include "com/bstr.h"
#include "com/error.h"
#include "log/log.h"
#include "scte104/scte104_parser.h"

namespace kx {
namespace {

using XMLParse::XMLNodePtr;

constexpr int kVancLinesBelow = 30;
constexpr uint8_t kFirstNumberedDid = 0x80;  // from here on the second byte numbers a block (SMPTE ST 291, type 1)

bool IsWanted(const AncPacket& _packet, AncSpaces _wanted) {
    if (_packet.raw || _packet.payload.empty()) return false;
    return _packet.horizontal ? _wanted.hanc : _wanted.vanc && _packet.line < kVancLinesBelow;
}

void AddToItsLine(const AncPacket& _packet, XMLParse::XMLNodeImpl& _lines) {
    std::wstring name = _packet.horizontal ? L"HANC.Line" : L"ANC.Line";
    if (_packet.line != 0) name += L'.' + std::to_wstring(_packet.line);
    const XMLNodePtr node =
        _lines.GetNode(name, XMLParse::Create::Yes)->AddNode(L"packet", Bytes2HexStr(_packet.payload));
    node->SetAttribute(L"DID", DWORD{_packet.did});
    node->SetAttribute(_packet.did < kFirstNumberedDid ? L"SDID" : L"DBN", DWORD{_packet.sdid});
}

void SetText(IKXFrame& _frame, std::wstring_view _name, std::wstring_view _text) {
    ThrowIfFailed(_frame.StrSet(CComBSTR(_name).Get(), CComBSTR(_text).Get()));
}

bool AttachCue(const XMLNodePtr& _packet, IKXFrame& _frame) {
    const XMLNodePtr message = XMLParse::CreateNode(kItemScte104);
    const HRESULT result = SCTE104Parser::ParseData(_packet, message);
    KX_LOG(kLogTrace, L"SCTE104Parser hr=%08X", result);
    // The text is set only after a successful parse, so a failed one puts no message on the frame.
    if (SUCCEEDED(result)) SetText(_frame, kItemScte104, message->GetXML());
    return SUCCEEDED(result);
}

// A cue that has its line to itself is given as a message only.
void AttachLine(const XMLNodePtr& _line, IKXFrame& _frame) {
    const std::vector<XMLNodePtr> packets = _line->GetElements();
    const bool alone = packets.size() == 1;
    for (const XMLNodePtr& packet : packets) {
        // A lone packet is tried whatever its identifiers are; on a shared line they decide. Only
        // a lone cue returns here, so a cue on a shared line also stays in that line's text.
        if ((alone || HasScte104Identifiers(*packet)) && AttachCue(packet, _frame) && alone) return;
    }
    const XMLNodePtr& shown = alone ? packets.front() : _line;
    const std::wstring name = _line->GetName();
    SetText(_frame, name, shown->GetXML());
    KX_LOG(kLogTrace, L"'%ws' %ws: %ws", name.c_str(), alone ? L"One" : L"Multi",
           SCTE104Parser::XMLForLog(shown).c_str());
}

}  // namespace

int ReadAndEmbeddANC(std::span<const uint8_t> _buffer, AncSpaces _wanted, IKXFrame& _frame) {
    const XMLNodePtr lines = XMLParse::CreateNode(L"anc");
    std::wstring vancLines;
    std::wstring hancLines;
    int attached = 0;
    for (const AncPacket& packet : FindAncPackets(_buffer)) {
        KX_LOG(kLogTrace, L"line:%d, DID:%08X, SDID:%08X %ws", packet.line, packet.did, packet.sdid,
               packet.horizontal ? L"HANC" : L"VANC");
        if (!IsWanted(packet, _wanted)) continue;
        AddToItsLine(packet, *lines);
        std::wstring& list = packet.horizontal ? hancLines : vancLines;
        list += (list.empty() ? L"" : L", ") + std::to_wstring(packet.line);
        ++attached;
    }
    for (const XMLNodePtr& line : lines->GetElements()) AttachLine(line, _frame);
    if (!hancLines.empty()) SetText(_frame, L"HANC.Lines", hancLines);
    if (!vancLines.empty()) SetText(_frame, L"VANC.Lines", vancLines);
    return attached;
}

}  // namespace kx
