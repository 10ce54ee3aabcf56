// A DLL that starts and stops the log and the named-object map with its lock count, as the device module does.
#include "base/named_map.h"
#include "com/module_lock.h"
#include "log/log.h"

namespace kx {
namespace {

void OnFirstLock() {
    MLog_P7_ST::Instance().Start(1);
    NamedObjects().Start();
}

void OnLastUnlock() {
    NamedObjects().Stop();
    MLog_P7_ST::Instance().Stop();
}

}  // namespace

extern "C" __declspec(dllexport) void Lock() {
    SetModuleHooks({OnFirstLock, OnLastUnlock});
    LockModule();
    KX_LOG(kLogTrace, L"locked");
}

extern "C" __declspec(dllexport) void Unlock() {
    UnlockModule();
}

}  // namespace kx
