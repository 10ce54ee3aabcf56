// Short forms for the messages of these tests.
//
// Bytes are hexadecimal text, in which blanks mean nothing. Elements are written as an outline: "a=1 b{c=2 d=}" stands
// for <a>1</a><b><c>2</c><d></d></b>.
#pragma once

#include "scte104/scte104_parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace kx::test {

std::string WithoutBlanks(std::string_view _text);
std::wstring XmlOf(std::string_view _outline);
// Of the node's children. Characters beyond ASCII are shown as \FF80.
std::string OutlineOf(const XMLParse::XMLNodePtr& _node);

// Payloads, with their sizes and counts worked out and all else in the header 0.
std::string Op(unsigned _id, std::string_view _data);
std::string MultiplePayload(const std::vector<std::string>& _ops);
std::string SinglePayload(unsigned _id, std::string_view _data);

XMLParse::XMLNodePtr PacketOf(std::string_view _payload, unsigned _did = 0x41, unsigned _sdid = 0x07);

struct Captured {
    HRESULT result;
    XMLParse::XMLNodePtr message;
};
Captured Parse(std::string_view _payload);

struct Built {
    HRESULT result;
    XMLParse::XMLNodePtr packet;
    std::string payload;
};
Built Build(std::wstring_view _text);
Built BuildSingle(std::string_view _outline);
Built BuildMultiple(std::string_view _outline);

// What a host does to play a captured message.
std::wstring Wrapped(const XMLParse::XMLNodePtr& _message, XMLParse::Layout _layout = XMLParse::Layout::Markup);

// One of every operation, as bytes and as the parser shows them.
struct Sample {
    unsigned id;
    const char* data;
    const char* outline;
};
const std::vector<Sample>& SingleSamples();
const std::vector<Sample>& MultipleSamples();

}  // namespace kx::test
