#include "messages.h"

#include <utility>

namespace kx::test {
namespace {

std::string Hex(size_t _value, size_t _digits) {
    std::string text(_digits, '0');
    for (size_t i = _digits; i-- > 0; _value >>= 4) text[i] = "0123456789ABCDEF"[_value & 0xF];
    return text;
}

std::string Shown(std::wstring_view _text) {
    std::string shown;
    for (const wchar_t character : _text) {
        shown += character < 0x80 ? std::string(1, static_cast<char>(character)) : "\\" + Hex(character, 4);
    }
    return shown;
}

}  // namespace

std::string WithoutBlanks(std::string_view _text) {
    std::string text(_text);
    std::erase_if(text, [](char _character) { return _character <= ' '; });
    return text;
}

std::wstring XmlOf(std::string_view _outline) {
    std::string xml;
    std::string word;
    std::vector<std::string> open;
    bool isInValue = false;
    const auto close = [&] {
        xml.append(word).append("</").append(open.back()).append(">");
        open.pop_back();
        word.clear();
    };
    for (const char character : std::string(_outline) + ' ') {
        if (character == '=' || character == '{') {
            xml.append("<").append(word).append(">");
            open.push_back(std::exchange(word, {}));
            isInValue = character == '=';
        } else if (character == ' ' || character == '}') {
            if (std::exchange(isInValue, false)) close();
            if (character == '}') close();
        } else {
            word += character;
        }
    }
    return {xml.begin(), xml.end()};
}

std::string OutlineOf(const XMLParse::XMLNodePtr& _node) {
    std::string outline;
    for (const XMLParse::XMLNodePtr& child : _node->GetElements()) {
        outline += (outline.empty() ? "" : " ") + Shown(child->GetName());
        outline += child->GetElementCount() > 0 ? "{" + OutlineOf(child) + "}" : "=" + Shown(child->GetText());
    }
    return outline;
}

std::string Op(unsigned _id, std::string_view _data) {
    const std::string data = WithoutBlanks(_data);
    return Hex(_id, 4) + Hex(data.size() / 2, 4) + data;
}

std::string MultiplePayload(const std::vector<std::string>& _ops) {
    std::string ops;
    for (const std::string& op : _ops) ops += op;
    return "08FFFF" + Hex(12 + ops.size() / 2, 4) + Hex(_ops.size(), 16) + ops;
}

std::string SinglePayload(unsigned _id, std::string_view _data) {
    const std::string data = WithoutBlanks(_data);
    return "08" + Hex(_id, 4) + Hex(13 + data.size() / 2, 4) + Hex(0, 18) + data;
}

XMLParse::XMLNodePtr PacketOf(std::string_view _payload, unsigned _did, unsigned _sdid) {
    const std::string payload = WithoutBlanks(_payload);
    XMLParse::XMLNodePtr packet = XMLParse::CreateNode(L"packet");
    packet->SetAttribute(L"DID", _did);
    packet->SetAttribute(L"SDID", _sdid);
    packet->SetText(std::wstring(payload.begin(), payload.end()));
    return packet;
}

Captured Parse(std::string_view _payload) {
    const XMLParse::XMLNodePtr message = XMLParse::CreateNode(L"SCTE-104");
    return {SCTE104Parser::ParseData(PacketOf(_payload), message), message};
}

Built Build(std::wstring_view _text) {
    const XMLParse::XMLNodePtr packet = XMLParse::CreateNode(L"SCTE-104");
    const HRESULT result = SCTE104Parser::Str2ANC(_text, packet);
    return {result, packet, Shown(packet->GetText())};
}

Built BuildSingle(std::string_view _outline) {
    return Build(XmlOf("SCTE104{single_operation_message{" + std::string(_outline) + "}}"));
}

Built BuildMultiple(std::string_view _outline) {
    return Build(XmlOf("SCTE104{multiple_operation_message{" + std::string(_outline) + "}}"));
}

std::wstring Wrapped(const XMLParse::XMLNodePtr& _message, XMLParse::Layout _layout) {
    return L"<SCTE104>" + _message->GetXML(_layout) + L"</SCTE104>";
}

}  // namespace kx::test
