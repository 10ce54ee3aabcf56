#include "aja/routes.h"

#include "log/log.h"

namespace kx {

bool ConnectRoutes(CNTV2Card& _card, std::span<const Route> _routes) {
    bool connected = true;
    for (const Route& route : _routes) {
        if (_card.Connect(route.input, route.output)) continue;
        KX_LOG(kLogError, L"Connect(%d, %d) FAILED", route.input, route.output);
        connected = false;
    }
    return connected;
}

}  // namespace kx
