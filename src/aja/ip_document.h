// Loads the ST 2110 document that "aja.ip_config" names or holds. Any thread may call it.
#pragma once

#include "aja/direction.h"
#include "aja/ip_settings.h"
#include "props/node.h"

namespace kx {

inline constexpr std::wstring_view kIpConfigProperty = L"aja.ip_config";

struct IpDocument {
    enum class Outcome { NotLoaded, Null, Read };

    Outcome outcome = Outcome::NotLoaded;
    Settings2110 settings;
};

// `_value` is an absolute path, or the document's text. The verdict on its syntax goes to "aja.ip_config.state" of
// `_root` and the text to "aja.ip_config.string"; a file that does not open changes neither.
IpDocument Json2110_LoadConfig(std::wstring_view _value, XMLParse::XMLNodeImpl& _root, Direction _direction);

}  // namespace kx
