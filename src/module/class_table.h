// The COM classes that the DLL serves.
#pragma once

#include <span>

#include "com/class_factory.h"

namespace kx {

struct ClassEntry {
    CLSID clsid;
    UINT script;  // the REGISTRY resource that registers the class
    ClassFactory factory;
};

std::span<ClassEntry> ClassTable() noexcept;

}  // namespace kx
