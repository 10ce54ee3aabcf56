// What a frame costs the capture thread: four full queues, with the statistics on.
#include "support/figure.h"
#include "support/plain_source.h"
#include "support/sim_runtime.h"

namespace kx::bench {
namespace {

template <eMVideoFormat kFormat>
double PutToFourReaders() {
    // The readers are set up but never take a frame, so their queues fill during the first puts.
    // With 301 samples of 10 puts, the median comes from queues that have long been full.
    const test::SimRuntime runtime;
    const auto source = MakeObject<test::PlainSource>();
    source->props->AddNode(L"stat");
    for (int reader = 0; reader < 4; ++reader) {
        LONGLONG id = 0;
        ThrowIfFailed(source->SourceInit(&id));
    }
    const test::Frame frame = runtime.MakeFrame(kFormat, kFourCC_UYVY);
    // The time is set once, so every put carries the same stamps and the figure holds nothing but
    // the put.
    test::SetTime(frame, {.stop = 400'000, .flags = kFrameLive});
    return MedianMicroseconds([&] { ThrowIfFailed(source->Source_PutFrame(frame.Get())); }, 10);
}

const Figure kPut("source.put-4-readers", "us", PutToFourReaders<eMVF_4K_UHD_50p>);
const Figure kPutSd("source.put-4-readers-sd", "us", PutToFourReaders<eMVF_PAL>);

}  // namespace
}  // namespace kx::bench
