#include "module/class_table.h"

namespace kx {

std::span<ClassEntry> ClassTable() noexcept {
    return {};
}

}  // namespace kx
