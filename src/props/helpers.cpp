/*
 * Marks a node with a fixed verdict, splits option lists and logs a node's XML.
 */
#include "props/helpers.h"

#include "base/text.h"
#include "log/log.h"

namespace kx {
namespace {

// SetAttribute takes a plain name, so the dots belong to the attribute's name and lead to no child
// node.
constexpr std::wstring_view kIPConfigState = L"aja.ip_config.state";

}  // namespace

bool SetIPConfigStateValid(XMLParse::XMLNodeImpl& _node) {
    return _node.SetAttribute(kIPConfigState, L"valid");
}

bool SetIPConfigStateNotValid(XMLParse::XMLNodeImpl& _node) {
    return _node.SetAttribute(kIPConfigState, L"not_valid");
}

std::vector<std::wstring> SplitText(std::wstring_view _text) {
    return Str_SplitAtRuns(_text, L"|");
}

void XMLParse::Debug_XML(const XMLNodePtr& _node, std::wstring_view _caption) {
    MLog_P7_ST& logger = MLog_P7_ST::Instance();
    // Leaving early spares the work of writing out a whole tree for a closed log.
    if (!logger.IsOpen()) return;
    const std::wstring text = std::wstring(_caption).append(_node ? _node->GetXML() : L"NULL");
    // Spelt out, because compilers differ in how much of the name __FUNCTION__ gives.
    logger.Write(kLogTrace, __LINE__, __FILE__, "XMLParse::Debug_XML", L"%ws", text.c_str());
}

}  // namespace kx
