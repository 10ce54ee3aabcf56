// What a frame of the runtime's stand-in costs. Every figure of capture and playout contains it.
#include "com/error.h"
#include "com/ptr.h"
#include "runtime/factory.h"
#include "support/figure.h"

namespace kx::bench {
namespace {

// One frame made as a capture makes it, and released.
double CreateOneFrame() {
    IKXFactory* factory = KXFactory_Get();
    if (!factory) Throw(kNoRuntime);
    const AVProps props{.video = {.videoFormat = eMVF_HD1080_50i, .fourCC = kFourCC_ARGB32}};
    const CComBSTR options(L"no_fill=true gpu=false");
    const auto create = [&] {
        CComPtr<IUnknown> frame;
        ThrowIfFailed(factory->FrameCreate(&props, 0, 0, 0, frame.Put(), options.Get()));
    };
    create();  // warms the pool
    return MedianMicroseconds(create, 100);
}

const Figure kFrameCreate("runtime.frame-create-1080", "us", CreateOneFrame);

}  // namespace
}  // namespace kx::bench
