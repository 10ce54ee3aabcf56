// The named values of a frame or of the factory, and IKXNamedValues over them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/lock.h"
#include "com/ptr.h"
#include "sim/runtime/placeholders.h"

namespace kx::sim {

template <class Value>
using ByName = std::map<std::wstring, Value, std::less<>>;

struct Attachment {
    std::wstring name;
    CComPtr<IUnknown> object;
};

// Not locked: its owner does that.
struct Values {
    ByName<int64_t> numbers;
    ByName<std::wstring> texts;
    ByName<std::vector<BYTE>> blobs;
    std::vector<Attachment> attachments;

    // A byte item reads as its size and a text as the number that it begins with.
    HRESULT GetNumber(std::wstring_view _name, LONGLONG& _value) const;
    // A number reads as its decimal text.
    HRESULT GetText(std::wstring_view _name, BSTR& _text) const;
};

// Any thread may call the interface; the values are used under the owner's lock.
class NamedValuesImpl : public NamedValuesPlaceholders {
public:
    STDMETHODIMP Int64Get(BSTR _name, int _index, LONGLONG* _value) noexcept override;
    STDMETHODIMP Int64Set(BSTR _name, int _index, LONGLONG _value) noexcept override;
    STDMETHODIMP ObjectGetByIndex(int _index, BSTR* _name, IUnknown** _object, LONGLONG _reserved) noexcept override;
    STDMETHODIMP StrGet(BSTR _name, BSTR* _text) noexcept override;

protected:
    NamedValuesImpl(Values& _values, CSRWLock& _lock) : m_values(_values), m_valuesLock(_lock) {}
    ~NamedValuesImpl() = default;

private:
    Values& m_values;
    CSRWLock& m_valuesLock;
};

}  // namespace kx::sim
