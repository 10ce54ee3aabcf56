// What the machine can do at best, to set the other figures against.
#include <cstring>

#include "support/figure.h"

namespace kx::bench {
namespace {

double CopyOnePicture() {
    const std::vector<unsigned char> picture(1920 * 1080 * 4, 0x5A);
    std::vector<unsigned char> copy(picture.size());
    return MedianMicroseconds([&] {
        std::memcpy(copy.data(), picture.data(), picture.size());
        Keep(copy.data());
    });
}

const Figure kMemcpy("limit.memcpy-1080-bgra", "us", CopyOnePicture);

}  // namespace
}  // namespace kx::bench
