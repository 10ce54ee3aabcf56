// Connections between a board's crosspoints, as plain values.
#pragma once

#include <span>
#include <vector>

#include <ntv2card.h>

namespace kx {

// A widget's input, and the output that feeds it.
struct Route {
    NTV2InputXptID input;
    NTV2OutputXptID output;
};

using Routes = std::vector<Route>;

// Makes them in order. One that the board refuses is logged and gives false; the others are made all the same.
bool ConnectRoutes(CNTV2Card& _card, std::span<const Route> _routes);

}  // namespace kx
