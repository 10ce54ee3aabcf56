#include <algorithm>

#include "base/text.h"
#include "props/attribute_list.h"
#include "props/node.h"
#include "props/xml_names.h"

namespace kx::XMLParse {

XMLAttribute* XMLNodeImpl::AttributeToWrite(std::wstring_view _name, Replace _replace, int _position) {
    if (XMLAttribute* attribute = m_attributes.Find(_name)) {
        return _replace == Replace::Yes ? attribute : nullptr;
    }
    if (!IsWritableAttributeName(_name)) return nullptr;
    if (_position >= 0 && _position < m_attributes.GetSize()) {
        m_attributes.InsertAt(_position, _name, XMLAttribute());
    } else {
        m_attributes.Add(_name, XMLAttribute());
    }
    return m_attributes.Find(_name);
}

bool XMLNodeImpl::HasAttribute(std::wstring_view _path) {
    const AttributePlace place = GetAttributePlace(_path);
    if (!place.node) return false;
    const std::lock_guard lock(place.node->m_lock);
    return place.node->m_attributes.Find(place.item.name) != nullptr;
}

bool XMLNodeImpl::RemoveAttribute(std::wstring_view _path) {
    const AttributePlace place = GetAttributePlace(_path);
    if (!place.node) return false;
    const std::lock_guard lock(place.node->m_lock);
    return place.node->m_attributes.RemoveAt(place.node->m_attributes.FindKey(place.item.name));
}

void XMLNodeImpl::RemoveAttributes(std::initializer_list<std::wstring_view> _names) {
    const std::lock_guard lock(m_lock);
    for (const std::wstring_view name : _names) m_attributes.RemoveAt(m_attributes.FindKey(name));
}

void XMLNodeImpl::RemoveAllAttributes() {
    const std::lock_guard lock(m_lock);
    m_attributes.RemoveAll();
}

int XMLNodeImpl::AttributesCount() const {
    const std::lock_guard lock(m_lock);
    return m_attributes.GetSize();
}

std::optional<NamedText> XMLNodeImpl::GetAttributeByIndex(int _index) {
    const std::lock_guard lock(m_lock);
    if (_index < 0 || _index >= m_attributes.GetSize()) return std::nullopt;
    return NamedText{m_attributes.GetKeyAt(_index), m_attributes.GetValueAt(_index).Text()};
}

std::optional<std::wstring> XMLNodeImpl::GetAttributeFullName(int _index) {
    const std::optional<NamedText> attribute = GetAttributeByIndex(_index);
    if (!attribute) return std::nullopt;
    std::wstring path = GetPath();
    return path.append(path.empty() ? L"" : kPathSeparator).append(attribute->name);
}

std::vector<NamedText> XMLNodeImpl::GetAttributes() {
    std::vector<NamedText> attributes;
    const std::lock_guard lock(m_lock);
    attributes.reserve(static_cast<size_t>(m_attributes.GetSize()));
    for (int index = 0; index < m_attributes.GetSize(); ++index) {
        attributes.push_back({m_attributes.GetKeyAt(index), m_attributes.GetValueAt(index).Text()});
    }
    return attributes;
}

std::wstring XMLNodeImpl::GetAttributesText(std::wstring_view _prefix) {
    std::wstring text;
    for (const NamedText& attribute : GetAttributes()) {
        text.append(L" ").append(_prefix).append(attribute.name).append(L"=").append(QuoteValue(attribute.text));
    }
    return text;
}

HRESULT XMLNodeImpl::SetAttributesFromText(std::wstring_view _text, Merge _merge, Names _names) {
    const std::vector<AttributePair> pairs = ParseAttributeList(_text);
    if (_names == Names::Paths) {
        const auto refused = [left = LevelsLeft()](const AttributePair& _pair) {
            return CountPathItems(_pair.name) - 1 > left || !IsCreatablePath(_pair.name, LastPart::Attribute);
        };
        if (std::ranges::any_of(pairs, refused)) return E_INVALIDARG;
    } else if (!std::ranges::all_of(pairs,
                                    [](const AttributePair& _pair) { return IsWritableAttributeName(_pair.name); })) {
        return E_INVALIDARG;
    }
    if (_merge == Merge::RemoveAllFirst && !_text.empty()) RemoveAllAttributes();
    for (const auto& [name, value] : pairs) {
        if (_names == Names::Paths) {
            SetAttributeByPath(name, value);
        } else {
            SetAttribute(name, value, _merge == Merge::KeepExisting ? Replace::No : Replace::Yes);
        }
    }
    return pairs.empty() ? S_FALSE : S_OK;
}

}  // namespace kx::XMLParse
