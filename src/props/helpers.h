// Small uses of the property tree that both devices share. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "props/node.h"

namespace kx {

// The verdict on the ST 2110 configuration, in "aja.ip_config.state".
bool SetIPConfigStateValid(XMLParse::XMLNodeImpl& _node);
bool SetIPConfigStateNotValid(XMLParse::XMLNodeImpl& _node);

// Cuts a list of options at each run of '|'. A leading run gives an empty item, a trailing one does not.
[[nodiscard]] std::vector<std::wstring> SplitText(std::wstring_view _text);

namespace XMLParse {

// Writes the node's XML to the log.
void Debug_XML(const XMLNodePtr& _node, std::wstring_view _caption = L"[XML] ");

}  // namespace XMLParse
}  // namespace kx
