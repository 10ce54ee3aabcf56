// What the machine can do at best, to set the other figures against.
#include <cstring>

#include "support/figure.h"

namespace kx::bench {
namespace {

template <size_t kWidth, size_t kHeight>
double CopyOnePicture() {
    const std::vector<unsigned char> picture(kWidth * kHeight * 4, 0x5A);
    std::vector<unsigned char> copy(picture.size());
    return MedianMicroseconds([&] {
        std::memcpy(copy.data(), picture.data(), picture.size());
        Keep(copy.data());
    });
}

const Figure kMemcpy("limit.memcpy-1080-bgra", "us", CopyOnePicture<1920, 1080>);
const Figure kMemcpy8K("limit.memcpy-4320-bgra", "us", CopyOnePicture<7680, 4320>);

}  // namespace
}  // namespace kx::bench
