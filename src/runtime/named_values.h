// The named values of a frame or another object of the runtime. A null object stands for the runtime's factory.
// Any thread may call these.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/bstr.h"

namespace kx {

// 0 when the value is absent or the object has no named values.
int64_t NamedValues_GetInt64(IUnknown* _object, std::wstring_view _name);

// E_NOINTERFACE when the object has no named values.
HRESULT NamedValues_SetInt64(IUnknown* _object, std::wstring_view _name, int64_t _value);

// Null when the text is absent. Throws E_INVALIDARG when the object has no named values.
CComBSTR NamedValues_GetStr(IUnknown* _object, std::wstring_view _name);

// The time since the object was made; 0 when it does not say.
double NamedValues_AgeMs(IUnknown* _object);

}  // namespace kx
