#include "log/settings.h"

#include "com/windows.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/format.h"
#include "base/handle.h"
#include "base/numbers.h"
#include "base/path.h"
#include "base/registry_key.h"
#include "base/text.h"
#include "com/module_lock.h"

namespace kx {
namespace {

constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Quintara\\Kestrix\\KXFactory\\QNLog";
constexpr int kDefaultPool = 16384;
constexpr size_t kLongestOption = 511;
constexpr size_t kLongestOptionsText = 1023;

bool IsServerHost(std::wstring_view _processName) {
    return ContainsNoCase(_processName, L"vantrel");
}

std::wstring FileNameOf(HMODULE _module) {
    return std::wstring(Path_FindFileName(Path_OfModule(_module)));
}

uint32_t ParentProcessId() {
    const CSmartHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) return entry.th32ParentProcessID;
    }
    return 0;
}

bool ReadFlag(const wchar_t* _name) {
    return Str2Bool(Log_ReadSetting(_name));
}

int ReadNumber(const wchar_t* _name, int _default) {
    using Limits = std::numeric_limits<int>;
    const std::wstring text = Log_ReadSetting(_name);
    const double number = Str2Double(text);
    if (text.empty() || std::isnan(number)) return _default;
    return static_cast<int>(std::clamp<double>(number, Limits::min(), Limits::max()));
}

std::wstring ReadText(const wchar_t* _name, const wchar_t* _default) {
    const std::wstring text = Log_ReadSetting(_name);
    return text.empty() ? _default : text;
}

std::wstring Option(const wchar_t* _name, const std::wstring& _value) {
    return Format(L" /P7.%s=%s", _name, _value).substr(0, kLongestOption);
}

std::wstring FolderOption() {
    const std::wstring path = Log_ReadSetting(L"log.path");
    if (path.empty()) return {};
    const bool quoted = path.starts_with(L'"') || path.ends_with(L'"');
    return Option(L"Dir", quoted ? path : L'"' + path + L'"');
}

}  // namespace

LogNames Log_MakeNames(const std::wstring& _moduleFile, std::wstring _executableFile, uint32_t _processId,
                       uint32_t _parentId) {
    std::ranges::replace(_executableFile, L' ', L'_');
    if (!IsServerHost(_executableFile)) {
        return {Format(L"%u_%s", _processId, _moduleFile), _executableFile, _processId};
    }
    return {_moduleFile, _parentId != 0 ? Format(L"%u_%s", _parentId, _executableFile) : _executableFile, _processId};
}

LogNames Log_OwnNames() {
    const std::wstring executable = FileNameOf(nullptr);
    // A snapshot of all processes is slow, and only a server host's name needs it.
    return Log_MakeNames(FileNameOf(ThisModule()), executable, GetCurrentProcessId(),
                         IsServerHost(executable) ? ParentProcessId() : 0);
}

std::wstring Log_ReadSetting(const wchar_t* _name) {
    const auto key = RegistryKey::Open(HKEY_CURRENT_USER, kSettingsKey);
    if (const auto number = key.ReadDword(_name)) return std::to_wstring(static_cast<int32_t>(*number));
    return key.ReadText(_name).value_or(L"");
}

bool Log_ModuleMatches(std::wstring_view _moduleName, std::wstring_view _selection) {
    if (ContainsNoCase(_selection, L"all")) return true;
    return std::ranges::any_of(Str_SplitAtRuns(_selection, L","), [&](const std::wstring& _item) {
        return !Trim(_item).empty() && ContainsNoCase(_moduleName, Trim(_item));
    });
}

std::wstring Log_Name(const LogNames& _names) {
    if (IsServerHost(_names.process)) {
        const std::wstring name = Format(L"%ws_%u", _names.process, _names.processId);
        return ReadFlag(L"log.split_vantrel_logs") ? name + L'_' + _names.module : name;
    }
    return ReadFlag(L"log.split_app_logs") ? _names.module : Format(L"%u_%ws", _names.processId, _names.process);
}

std::wstring Log_OptionsText(const std::wstring& _logName) {
    std::wstring text =
        Format(L"/P7.Pool=%d /P7.Trc.Verb=%d", ReadNumber(L"log.pool", kDefaultPool), ReadNumber(L"log.verbosity", 0));
    text += FolderOption();
    text += Option(L"FileName", _logName);
    text += Option(L"Roll", ReadText(L"log.roll", L"100mb"));
    text += Option(L"Files", ReadText(L"log.files", L"10"));
    text += L" /P7.Sink=FileTxt /P7.Format=\"[%tm] %mn %ti %lv {%fs:%fl::%fn}: %ms\"";
    return text.substr(0, kLongestOptionsText);
}

}  // namespace kx
