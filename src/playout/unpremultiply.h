// Divides the colours of 8-bit BGRA pixels by their alpha. Source and destination may be the same. Any thread; the
// thread's floating-point control is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx {

constexpr size_t kBgraPixelBytes = 4;

// Whole groups of four pixels get c x round(65280 / alpha) / 256, rounded down and at most 255, which comes close to
// c x 255 / alpha, and black where they are transparent. The pixels behind the last group get c x 256 / alpha,
// rounded, and keep their colour where they are transparent.
// A large picture is shared with threads of the process's pool; the call returns when every pixel is done.
void Img_UnpremultiplyBGRA(uint8_t* _to, const uint8_t* _from, size_t _pixels) noexcept;

// The groups alone, with SSE2 only.
void Img_UnpremultiplyBGRA4(uint8_t* _to, const uint8_t* _from, size_t _groups) noexcept;

}  // namespace kx
