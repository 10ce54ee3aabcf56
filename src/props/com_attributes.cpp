/*
 * Offers a node's attributes, and the schema entries that describe them, to COM callers. Each
 * method turns BSTR arguments into views, calls the node's own functions and translates the
 * outcome into an HRESULT. Most bodies run inside ComBoundary, since the methods are noexcept and
 * an exception that left one would end the process. S_FALSE marks an empty or absent answer that
 * is no error, so callers that test only for success must look at the output too.
 */
#include "com/bstr.h"
#include "com/error.h"
#include "props/com_node.h"

namespace kx::XMLParse {
namespace {

// The type of the value is the type handed to the node, so callers convert first. A refused path
// or value shows up as E_INVALIDARG.
template <class T>
HRESULT Set(XMLNodeImpl& _node, BSTR _path, const T& _value) noexcept {
    return ComBoundary([&] { return _node.SetAttributeByPath(View(_path), _value) ? S_OK : E_INVALIDARG; });
}

// T is the type asked of the node and Out the caller's variable. They differ for BOOL, which is an
// int: deducing T from it would read a number instead of a truth value. When the attribute is
// missing, the output still gets T(), 0 for an int, along with kNotFound.
template <class T, class Out>
HRESULT Get(XMLNodeImpl& _node, BSTR _path, Out* _value) noexcept {
    return ComBoundary([&] {
        if (!_value) return E_POINTER;
        const std::optional<T> value = _node.FindAttribute<T>(View(_path));
        *_value = value.value_or(T());
        return value ? S_OK : kNotFound;
    });
}

// Uses the interface alone, so the source may be any implementation. The count stays 0 if the
// source does not set it, and entries that cannot be read are left out.
std::vector<NamedText> ReadAll(IMAttributes& _source) {
    std::vector<NamedText> attributes;
    int count = 0;
    _source.AttributesGetCount(&count);
    for (int index = 0; index < count; ++index) {
        CComBSTR name;
        CComBSTR value;
        if (SUCCEEDED(_source.AttributesGetByIndex(index, name.Put(), value.Put()))) {
            attributes.push_back({name.Str(), value.Str()});
        }
    }
    return attributes;
}

// A node may lack either of its two schemas; a null one counts as empty.
int CountEntries(const XMLNodePtr& _schema) {
    return _schema ? _schema->GetChildrenCount() : 0;
}

}  // namespace

// The count is optional: with a null pointer the result alone tells whether there are attributes.
STDMETHODIMP CoXMLNode::AttributesGetCount(int* _count) noexcept {
    const int count = AttributesCount();
    if (_count) *_count = count;
    return count > 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CoXMLNode::AttributesGetByIndex(int _index, BSTR* _name, BSTR* _value) noexcept {
    return ComBoundary([&] {
        const std::optional<NamedText> attribute = GetAttributeByIndex(_index);
        // An attribute with an empty name is reported like an index out of range.
        if (!attribute || attribute->name.empty()) return kBadIndex;
        // Held back until the second copy has been made, so that a failure hands out nothing.
        CComBSTR name(attribute->name);
        CopyOut(attribute->text, _value);
        if (_name) *_name = name.Detach();
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::AttributesRemove(BSTR _path) noexcept {
    return ComBoundary([&] { return RemoveAttribute(View(_path)) ? S_OK : kNotFound; });
}

STDMETHODIMP CoXMLNode::AttributesRemoveAll() noexcept {
    RemoveAllAttributes();
    return S_OK;
}

STDMETHODIMP CoXMLNode::AttributesStringSet(BSTR _path, BSTR _value) noexcept {
    return Set(*this, _path, View(_value));
}

// The comparison makes a bool of the int, so that the node stores a truth value; every nonzero
// BOOL becomes true.
STDMETHODIMP CoXMLNode::AttributesBoolSet(BSTR _path, BOOL _value) noexcept {
    return Set(*this, _path, _value != FALSE);
}

STDMETHODIMP CoXMLNode::AttributesIntSet(BSTR _path, int _value) noexcept {
    return Set(*this, _path, _value);
}

STDMETHODIMP CoXMLNode::AttributesDoubleSet(BSTR _path, double _value) noexcept {
    return Set(*this, _path, _value);
}

// S_FALSE says that the attribute itself is missing, whether or not the schema had a default for
// it. _found tells the same and may be null.
STDMETHODIMP CoXMLNode::AttributesGetWithDefault(BSTR _path, BOOL* _found, BSTR* _value) noexcept {
    return ComBoundary([&] {
        const auto text = FindAttribute<std::wstring>(View(_path));
        if (_found) *_found = text.has_value();
        if (!text) {
            AttributesInfoGet(_path, static_cast<int>(InfoItem::Default), _value);
            return S_FALSE;
        }
        CopyOut(*text, _value);
        return S_OK;
    });
}

// Unlike the numeric getters, this leaves the output untouched when the attribute is missing.
STDMETHODIMP CoXMLNode::AttributesStringGet(BSTR _path, BSTR* _value) noexcept {
    return ComBoundary([&] {
        if (!_value) return E_POINTER;
        const auto text = FindAttribute<std::wstring>(View(_path));
        if (!text) return kNotFound;
        CopyOut(*text, _value);
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::AttributesIntGet(BSTR _path, int* _value) noexcept {
    return Get<int>(*this, _path, _value);
}

STDMETHODIMP CoXMLNode::AttributesBoolGet(BSTR _path, BOOL* _value) noexcept {
    return Get<bool>(*this, _path, _value);
}

STDMETHODIMP CoXMLNode::AttributesDoubleGet(BSTR _path, double* _value) noexcept {
    return Get<double>(*this, _path, _value);
}

// A null text is refused, but an empty one is passed on with its mode.
STDMETHODIMP CoXMLNode::AttributesMultipleSet(BSTR _text, int _mode) noexcept {
    return ComBoundary([&] {
        return _text ? SetAttributesFromText(View(_text), static_cast<Merge>(_mode), Names::Paths) : E_INVALIDARG;
    });
}

STDMETHODIMP CoXMLNode::AttributesMultipleGet(BSTR* _text) noexcept {
    return ComBoundary([&] {
        CopyOut(GetAttributesText(), _text);
        return _text ? S_OK : E_POINTER;
    });
}

// The copy is a new node that holds each value as text, so types are not carried over.
STDMETHODIMP CoXMLNode::AttributesClone(IMAttributes** _clone) noexcept {
    return ComBoundary([&] {
        const XMLNodePtr clone = CreateNode(L"m_attributes");
        for (const NamedText& attribute : GetAttributes()) clone->SetAttribute(attribute.name, attribute.text);
        // The caller's reference comes from QueryInterface; the local pointer gives up its own on
        // return.
        return clone->QueryInterface(__uuidof(IMAttributes), reinterpret_cast<void**>(_clone));
    });
}

// Names are taken as paths here, whereas AttributesClone takes them as plain names.
STDMETHODIMP CoXMLNode::AttributesCopyFrom(IMAttributes* _source, int _mode) noexcept {
    return ComBoundary([&] {
        if (!_source) return E_INVALIDARG;
        // Read before anything is removed: the source may be this node.
        const std::vector<NamedText> attributes = ReadAll(*_source);
        const auto merge = static_cast<Merge>(_mode);
        if (merge == Merge::RemoveAllFirst) RemoveAllAttributes();
        for (const auto& [name, text] : attributes) {
            // Only KeepExisting spares attributes that are already there; other modes overwrite
            // them. The result is not checked, so S_OK does not promise that every attribute was
            // taken.
            SetAttributeByPath(name, text, Create::No, merge == Merge::KeepExisting ? Replace::No : Replace::Yes);
        }
        return S_OK;
    });
}

// A plain sum: an entry present in both schemas counts twice, which matches the indices of
// AttributesInfoGetByIndex.
STDMETHODIMP CoXMLNode::AttributesInfoGetCount(int* _count) noexcept {
    return ComBoundary([&] {
        if (!_count) return E_POINTER;
        const Schemas schemas = GetAttributesInfo();
        *_count = CountEntries(schemas.own) + CountEntries(schemas.inherited);
        return *_count > 0 ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CoXMLNode::AttributesInfoGetByIndex(int _index, BSTR* _name) noexcept {
    return ComBoundary([&] {
        if (_index < 0) return E_INVALIDARG;
        if (!_name) return E_POINTER;
        // The inherited entries come first.
        const Schemas schemas = GetAttributesInfo();
        const int inherited = CountEntries(schemas.inherited);
        // With three inherited entries, index 2 is the last of those and index 3 is the node's own
        // entry 0. The reference points into the local schemas, which must therefore stay alive
        // until the lookup is done.
        const XMLNodePtr& schema = _index < inherited ? schemas.inherited : schemas.own;
        const XMLNodePtr entry =
            schema ? schema->GetElementByIndex(_index < inherited ? _index : _index - inherited) : XMLNodePtr();
        if (!entry) return kBadIndex;
        CopyOut(entry->GetName(), _name);
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::AttributesInfoGet(BSTR _path, int _item, BSTR* _text) noexcept {
    return ComBoundary([&] {
        const auto item = static_cast<InfoItem>(_item);
        // Help and Dynamic are the ends of the accepted range, so an item added outside them would
        // be refused here.
        if (View(_path).empty() || item < InfoItem::Help || item > InfoItem::Dynamic) return E_INVALIDARG;
        // S_FALSE stands both for a path without an entry and, below, for an entry without this
        // item.
        if (!GetAttributeInfo(View(_path)).entry) return S_FALSE;
        const std::optional<std::wstring> text = GetAttributeInfoText(View(_path), item);
        CopyOutOrNull(text, _text);
        return text ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CoXMLNode::AttributesOptionInfoGet(BSTR _path, BSTR _value, BSTR _key, BSTR* _text) noexcept {
    return ComBoundary([&] {
        if (View(_path).empty() || View(_value).empty()) return E_INVALIDARG;
        const XMLNodePtr option = GetAttributeOption(View(_path), View(_value));
        if (!option) return S_FALSE;
        const std::wstring_view key = View(_key);
        // An empty key asks for the option's own text, any other for the attribute of that name. A
        // key that the option lacks still ends in S_OK, unlike a missing item in
        // AttributesInfoGet.
        CopyOutOrNull(key.empty() ? option->FindText() : option->FindAttribute<std::wstring>(key), _text);
        return _text ? S_OK : E_POINTER;
    });
}

}  // namespace kx::XMLParse
