// All that GCC and MSVC spell differently.
#pragma once

#ifdef _MSC_VER
#include "com/windows.h"
#define KX_TARGET_AVX2
#define KX_FORCE_INLINE __forceinline
#else
// Marks a function that uses AVX2 and FMA. Call it only where `HasAvx2` says so.
#define KX_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define KX_FORCE_INLINE inline __attribute__((always_inline))
#endif

namespace kx {

inline bool HasAvx2() noexcept {
#ifdef _MSC_VER
    return IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE;
#else
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
}

}  // namespace kx
