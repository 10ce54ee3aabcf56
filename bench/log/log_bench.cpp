// What a log line costs a frame's thread while logging is off, as it is on air.
#include <string>

#include "log/log.h"
#include "support/figure.h"

namespace kx::bench {
namespace {

double ClosedCall() {
    int frame = 0;
    return MedianNanoseconds([&] { KX_LOG(kLogTrace, L"Frame %ws", std::to_wstring(++frame).c_str()); });
}

const Figure kClosedCall("log.closed-call", "ns", ClosedCall);

}  // namespace
}  // namespace kx::bench
