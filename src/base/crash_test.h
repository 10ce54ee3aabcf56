// The fault-injection switch behind every object's reserved property. Any thread.
#pragma once

#include <string_view>

namespace kx {

// Compared without regard to case.
inline constexpr const wchar_t* kCrashTestProperty = L"_sjivb_sqxc_hh9n_";

// True when the value names a kind of fault, exactly. The routine of every kind ends at once: no property may bring
// down a host that is on air.
bool CrashTest_Run(std::string_view _kind);

}  // namespace kx
