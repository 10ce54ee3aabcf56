// An object's saved settings: the attributes of its root node, kept per user. Any thread.
#pragma once

#include <string>

#include <kestrix/frame.h>

#include "props/node.h"

namespace kx {

// Loads the settings from the runtime's configuration service or, when that does not keep the key, from the key under
// HKEY_CURRENT_USER. Then writes the root's attributes back, so that the store shows every setting there is.
void LoadFromRegistry(XMLParse::XMLNodeImpl& _root, const std::wstring& _key);

// The same with a given service, or with none.
void LoadFromRegistry(XMLParse::XMLNodeImpl& _root, const std::wstring& _key, IKXConfig* _service);

// Writes the node's text and own attributes. Other values of the key stay. Gives the first failure.
HRESULT SaveToRegistry(XMLParse::XMLNodeImpl& _node, HKEY _hive, const std::wstring& _key);

}  // namespace kx
