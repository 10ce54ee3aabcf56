// A loaded DLL, freed with its owner. Any thread, but never under the loader lock.
#pragma once

#include <bit>
#include <memory>
#include <type_traits>

#include "com/windows.h"

namespace kx {

struct LibraryFreer {
    void operator()(HMODULE _library) const noexcept { FreeLibrary(_library); }
};

using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

// Points a function pointer at an export, or at nothing. False when the library is null or lacks the export.
template <class Function>
bool FindExport(HMODULE _library, const char* _name, Function*& _function) noexcept {
    _function = _library != nullptr ? std::bit_cast<Function*>(GetProcAddress(_library, _name)) : nullptr;
    return _function != nullptr;
}

}  // namespace kx
