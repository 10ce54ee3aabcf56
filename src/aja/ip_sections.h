// Reads the sections of a parsed ST 2110 document. Nothing in a document makes it fail: a section of the wrong kind
// counts as absent and a key of the wrong kind as its default, and both are logged.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "aja/direction.h"
#include "aja/ip_settings.h"

namespace kx {

Settings2110 Json2110_ReadSections(const nlohmann::json& _document, Direction _direction);

}  // namespace kx
