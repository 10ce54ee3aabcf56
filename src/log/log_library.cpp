#include "log/log_library.h"

#include <string>

#include "base/path.h"
#include "base/registry_key.h"
#include "com/module_lock.h"

namespace kx {
namespace {

constexpr const wchar_t* kFileName = L"Quintara.QNLog.x64.dll";
constexpr const wchar_t* kRuntimeServerKey = L"CLSID\\{4F365177-473F-4ad5-A5C2-428FE0C8E03E}\\InprocServer32";

std::wstring RuntimeFolder() {
    const std::wstring path = RegistryKey::Open(HKEY_CLASSES_ROOT, kRuntimeServerKey).ReadText(nullptr).value_or(L"");
    const size_t end = path.rfind(L'\\');
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end);
}

// Only where an installer puts it. The host's current folder and PATH are anyone's, and a file of this name there
// would run inside the host.
Library Load() {
    const std::wstring runtimeFolder = RuntimeFolder();
    const std::wstring places[] = {
        runtimeFolder.empty() ? std::wstring() : runtimeFolder + L'\\' + kFileName,
        Path_Combine(Path_OfModule(ThisModule()), kFileName),
        Path_Combine(Path_OfModule(nullptr), kFileName),
        Path_SystemFolder() + kFileName,
    };
    for (const std::wstring& place : places) {
        if (Library library{Path_LoadLibrary(place)}) return library;
    }
    return nullptr;
}

bool Bind(HMODULE _library, p7::EntryPoints& _entry) noexcept {
    return FindExport(_library, "P7_Set_Crash_Handler", _entry.setCrashHandler) &&
           FindExport(_library, "P7_Client_Get_Shared", _entry.clientGetShared) &&
           FindExport(_library, "P7_Client_Create", _entry.clientCreate) &&
           FindExport(_library, "P7_Client_Share", _entry.clientShare) &&
           FindExport(_library, "P7_Trace_Get_Shared", _entry.traceGetShared) &&
           FindExport(_library, "P7_Trace_Create", _entry.traceCreate) &&
           FindExport(_library, "P7_Trace_Share", _entry.traceShare) &&
           FindExport(_library, "P7_Trace_Register_Thread", _entry.traceRegisterThread) &&
           FindExport(_library, "P7_Trace_Register_Module", _entry.traceRegisterModule) &&
           FindExport(_library, "P7_Trace_Add", _entry.traceAdd) &&
           FindExport(_library, "P7_Trace_Unregister_Thread", _entry.traceUnregisterThread) &&
           FindExport(_library, "P7_Trace_Release", _entry.traceRelease) &&
           FindExport(_library, "P7_Client_Release", _entry.clientRelease);
}

}  // namespace

LogLibrary::LogLibrary() : m_library(Load()), m_complete(Bind(m_library.get(), m_entryPoints)) {}

void LogLibrary::SetCrashHandler() const noexcept {
    // No entry point takes the handler out again, so its code has to stay for the life of the process.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<const wchar_t*>(m_library.get()), &pinned);
    m_entryPoints.setCrashHandler();
}

}  // namespace kx
