/*
 * Looks up named values in maps kept by kind, converting between kinds on a read, and serves them
 * over COM. The NamedValuesImpl methods take the owner's lock and then use Values, which does no
 * locking; Int64Set writes only numbers.
 */
#include "sim/runtime/values.h"

#include "base/numbers.h"
#include "com/bstr.h"
#include "sim/runtime/calls.h"

namespace kx::sim {

// The first kind that holds the name wins: number, then bytes, then text. A blob of 5 bytes reads
// as 5.
HRESULT Values::GetNumber(std::wstring_view _name, LONGLONG& _value) const {
    if (const auto number = numbers.find(_name); number != numbers.end()) {
        _value = number->second;
    } else if (const auto blob = blobs.find(_name); blob != blobs.end()) {
        _value = std::ssize(blob->second);
    } else if (const auto text = texts.find(_name); text != texts.end()) {
        _value = ParseInt64(text->second).value;
    } else {
        return kNotFound;
    }
    return S_OK;
}

// Text comes before number here, the reverse of GetNumber. A number 42 gives the text 42, and a
// name held only as bytes is not found.
HRESULT Values::GetText(std::wstring_view _name, BSTR& _text) const {
    _text = nullptr;
    if (const auto text = texts.find(_name); text != texts.end()) {
        CopyOut(text->second, &_text);
    } else if (const auto number = numbers.find(_name); number != numbers.end()) {
        CopyOut(std::to_wstring(number->second), &_text);
    } else {
        return kNotFound;
    }
    return S_OK;
}

HRESULT NamedValuesImpl::Int64Get(BSTR _name, int _index, LONGLONG* _value) noexcept {
    return Answer(RuntimeCall::Int64Get, [&] {
        const std::lock_guard lock(m_valuesLock);
        return _index == kNoIndex ? m_values.GetNumber(View(_name), Required(_value)) : E_INVALIDARG;
    });
}

HRESULT NamedValuesImpl::Int64Set(BSTR _name, int _index, LONGLONG _value) noexcept {
    return Answer(RuntimeCall::Int64Set, [&] {
        if (View(_name).empty() || _index != 0) return E_INVALIDARG;
        const std::lock_guard lock(m_valuesLock);
        m_values.numbers[_name] = _value;
        return S_OK;
    });
}

// With two attachments, indexes 0 and 1 answer and 2 gives kBadIndex. The lock covers the copying
// too, since the attachment is used by reference; CopyTo adds the caller's own reference to the
// object.
HRESULT NamedValuesImpl::ObjectGetByIndex(int _index, BSTR* _name, IUnknown** _object, LONGLONG) noexcept {
    return Answer(RuntimeCall::ObjectGetByIndex, [&] {
        Required(_object) = nullptr;
        const std::lock_guard lock(m_valuesLock);
        if (_index < 0 || _index >= std::ssize(m_values.attachments)) return kBadIndex;
        const Attachment& attachment = m_values.attachments[_index];
        CopyOut(attachment.name, _name);
        return attachment.object.CopyTo(_object);
    });
}

HRESULT NamedValuesImpl::StrGet(BSTR _name, BSTR* _text) noexcept {
    return Answer(RuntimeCall::NamedStrGet, [&] {
        const std::lock_guard lock(m_valuesLock);
        return m_values.GetText(View(_name), Required(_text));
    });
}

}  // namespace kx::sim
