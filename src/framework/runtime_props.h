// Passing a property call on to the runtime's process-wide properties. Any thread; no lock is taken.
#pragma once

#include <kestrix/props.h>

#include <optional>
#include <string_view>
#include <type_traits>

#include "base/text.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "runtime/factory.h"

namespace kx {

// Makes `_call(props, name)` on the runtime when `_name` is "runtime" or lies below it. A call that IMProps can take
// goes there by preference. Gives nothing when the name is the object's own, as every name is without a runtime.
template <class Call>
std::optional<HRESULT> CallRuntimeProps(std::wstring_view _name, Call _call) {
    constexpr std::wstring_view kPrefix = L"runtime::";
    const bool isBelow = StartsWithNoCase(_name, kPrefix);
    if (!isBelow && !EqualsNoCase(_name, L"runtime")) return std::nullopt;

    const CComPtr<IKXProps> props = Query<IKXProps>(KXFactory_Get());
    if (!props) return std::nullopt;

    const CComBSTR rest = isBelow ? CComBSTR(_name.substr(kPrefix.size())) : CComBSTR();
    if constexpr (std::is_invocable_v<Call, IMProps&, BSTR>) {
        if (const CComPtr<IMProps> older = Query<IMProps>(props)) return _call(*older, rest.Get());
    }
    return _call(*props, rest.Get());
}

}  // namespace kx
