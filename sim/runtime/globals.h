// What the stand-in runtime keeps for the whole process, across all its factories. Used under its lock.
#pragma once

#include "sim/runtime/values.h"

namespace kx::sim {

struct KeptConfig {
    std::wstring text;
    HRESULT answer = S_OK;
};

struct Globals {
    static Globals& Instance() {
        static Globals globals;
        return globals;
    }

    CSRWLock lock;
    ByName<std::wstring> props;
    Values values;
    ByName<KeptConfig> config;
    std::wstring lastCreateOptions;
};

}  // namespace kx::sim
