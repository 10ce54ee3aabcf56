#include "framework/info_props.h"

#include "base/path.h"
#include "base/text.h"
#include "com/module_lock.h"
#include "log/diagnostics.h"

namespace kx {
namespace {

std::wstring ModulePath() {
    return Path_OfModule(ThisModule());
}

struct Property {
    std::wstring_view name;
    std::wstring (*value)();
};

constexpr Property kProperties[] = {
    {L"_process_name_", [] { return Path_OfModule(nullptr); }},
    {L"_process_pid_", [] { return std::to_wstring(GetCurrentProcessId()); }},
    {L"dll-version", [] { return Diag_FileVersions(ModulePath().c_str()).product; }},
    {L"dll-file-version", [] { return Diag_FileVersions(ModulePath().c_str()).file; }},
    {L"dll-path", ModulePath},
    {L"dll-date", [] { return Widen(__DATE__ " " __TIME__); }},
};

}  // namespace

std::optional<std::wstring> InformationProperty(std::wstring_view _name) {
    for (const Property& property : kProperties) {
        if (EqualsNoCase(_name, property.name)) return property.value();
    }
    return std::nullopt;
}

}  // namespace kx
