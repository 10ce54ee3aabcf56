// The logging library, found, loaded and bound. Any thread may call its entry points.
#pragma once

#include "base/library.h"
#include "log/p7_api.h"

namespace kx {

class LogLibrary {
public:
    // Looks beside the registered runtime, beside this module, beside the program and in the system's folder.
    LogLibrary();

    // False when the library or any of its entry points is missing.
    bool HasEntryPoints() const noexcept { return m_complete; }
    const p7::EntryPoints& EntryPoints() const noexcept { return m_entryPoints; }

    void SetCrashHandler() const noexcept;

private:
    Library m_library;
    p7::EntryPoints m_entryPoints{};
    bool m_complete;
};

}  // namespace kx
