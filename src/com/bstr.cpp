/*
 * Copies a text into a new BSTR; one over the length limit fails like an exhausted memory.
 */
#include "com/bstr.h"

#include <climits>

#include "com/error.h"

namespace kx {

CComBSTR::CComBSTR(std::wstring_view _text) {
    constexpr size_t kLongest = INT_MAX / sizeof(wchar_t);
    if (_text.size() <= kLongest) m_text = SysAllocStringLen(_text.data(), static_cast<UINT>(_text.size()));
    if (!m_text) Throw(E_OUTOFMEMORY);
}

}  // namespace kx
