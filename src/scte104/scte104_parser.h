// SCTE 104 messages between their ancillary packet (SMPTE ST 2010) and the XML of docs/scte104.md.
// No state: any thread.
//
// A packet node has the attributes "DID" and "SDID", and the user data as hexadecimal text.
#pragma once

#include "com/windows.h"
#include "props/node.h"

#include <string>
#include <string_view>

namespace kx {

// The frame's text item that holds a message.
constexpr const wchar_t* kItemScte104 = L"SCTE-104";

bool HasScte104Identifiers(XMLParse::XMLNodeImpl& _packet);

class SCTE104Parser {
public:
    // Names the message node and gives it the message's elements. After a failure it is of no use.
    // E_FAIL: not an SCTE 104 packet, or its lengths reach beyond it. ERROR_UNSUPPORTED_TYPE: a message that spans
    // several packets, or an unknown kind of timestamp.
    static HRESULT ParseData(const XMLParse::XMLNodePtr& _packet, const XMLParse::XMLNodePtr& _message);

    // Builds the message inside the text's "SCTE104" element and makes the node its packet, with the VANC line in the
    // attribute "line". The node is changed only for S_OK.
    // S_FALSE: nothing to build. E_INVALIDARG: no "SCTE104" element. E_FAIL: the message cannot go on air.
    static HRESULT Str2ANC(std::wstring_view _text, const XMLParse::XMLNodePtr& _packet);

    // The XML of a packet node, or of a node with "packet" children, fit for the log: where a payload may hold control
    // words, its length stands in its place.
    static std::wstring XMLForLog(const XMLParse::XMLNodePtr& _packets,
                                  XMLParse::Layout _layout = XMLParse::Layout::Plain);
};

}  // namespace kx
