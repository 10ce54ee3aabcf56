/*
 * Reads and writes values by name through IKXNamedValues, which is queried for anew on each call.
 * Failed number reads turn into 0, while a write returns its result code.
 */
#include "runtime/named_values.h"

#include "base/clock.h"
#include "com/error.h"
#include "com/ptr.h"
#include "runtime/factory.h"

namespace kx {
namespace {

// With a null object this may create the runtime, since KXFactory_Get makes the factory on first
// use.
CComPtr<IKXNamedValues> ValuesOf(IUnknown* _object) noexcept {
    return Query<IKXNamedValues>(_object ? _object : KXFactory_Get());
}

}  // namespace

int64_t NamedValues_GetInt64(IUnknown* _object, std::wstring_view _name) {
    const auto values = ValuesOf(_object);
    LONGLONG value = 0;
    return values && SUCCEEDED(values->Int64Get(CComBSTR(_name).Get(), kNoIndex, &value)) ? value : 0;
}

HRESULT NamedValues_SetInt64(IUnknown* _object, std::wstring_view _name, int64_t _value) {
    const auto values = ValuesOf(_object);
    return values ? values->Int64Set(CComBSTR(_name).Get(), 0, _value) : E_NOINTERFACE;
}

CComBSTR NamedValues_GetStr(IUnknown* _object, std::wstring_view _name) {
    const auto values = ValuesOf(_object);
    if (!values) Throw(E_INVALIDARG);
    CComBSTR text;
    values->StrGet(CComBSTR(_name).Get(), text.Put());
    return text;
}

double NamedValues_AgeMs(IUnknown* _object) {
    const int64_t created = NamedValues_GetInt64(_object, kValueCreationTime);
    // A stored 0 cannot be told from a missing value, so both give an age of 0.
    if (created == 0) return 0;
    // Anyone can set the value, so the difference is taken in a way that cannot overflow.
    const auto age = static_cast<int64_t>(static_cast<uint64_t>(LocalFileTime()) - static_cast<uint64_t>(created));
    // The age is negative when the stored time lies ahead of the clock. Dividing as double keeps
    // fractions of a millisecond.
    return static_cast<double>(age) / kTicksPerMs;
}

}  // namespace kx
