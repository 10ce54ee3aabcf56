// The capabilities of the real boards.
#pragma once

#include <vector>

#include "ntv2sim/model.h"

namespace ntv2sim {

std::vector<Model> RealModels();

}  // namespace ntv2sim
