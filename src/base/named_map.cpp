#include "base/named_map.h"

namespace kx {

int64_t AgingObject::AgeKey() noexcept {
    constexpr int64_t kGracePerHolder = 1000 * kTicksPerSecond;
    AddRef();
    const int64_t holders = Release();
    return m_lastUse + (holders - 1) * kGracePerHolder;
}

CNamedPtrMap_GC<DXV11Processor, CRWSynchroLiteCS>& NamedObjects() {
    static CNamedPtrMap_GC<DXV11Processor, CRWSynchroLiteCS> map;
    return map;
}

}  // namespace kx
