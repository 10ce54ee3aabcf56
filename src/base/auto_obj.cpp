/*
 * Deletes an object when its last reference is released.
 */
#include "base/auto_obj.h"

namespace kx {

ULONG AutoObjBase::Release() noexcept {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

}  // namespace kx
