#include "base/text.h"
#include "props/node.h"
#include "props/xml_names.h"

namespace kx::XMLParse {
namespace {

constexpr std::wstring_view kIdAttribute = L"id";

bool TextsMatch(std::wstring_view _left, std::wstring_view _right, bool _exact) {
    return _exact ? EqualsInUserLocale(_left, _right) : EqualsInUserLocale(ToLower(_left), ToLower(_right));
}

}  // namespace

XMLNodePtr XMLNodeImpl::GetNode(std::wstring_view _path, Create _create) {
    if (_path.empty()) return XMLNodePtr(this);
    if (_create == Create::Yes &&
        (CountPathItems(_path) > LevelsLeft() || !IsCreatablePath(_path, LastPart::Element))) {
        return {};
    }
    const AttributePlace place = GetAttributePlace(_path, _create);
    return place.node ? place.node->Step(place.item, _create) : XMLNodePtr();
}

AttributePlace XMLNodeImpl::GetAttributePlace(std::wstring_view _path, Create _create) {
    PathParser parser(_path);
    AttributePlace place{this, parser.Next()};
    // Checked before the first node is made, so that a path that is refused leaves nothing behind.
    if (!parser.AtEnd() && _create == Create::Yes &&
        (CountPathItems(_path) - 1 > LevelsLeft() || !IsCreatablePath(_path, LastPart::Attribute))) {
        place.node = nullptr;
    }
    for (; place.node && !parser.AtEnd(); place.item = parser.Next()) {
        place.node = place.node->Step(place.item, _create).GetAddRef();
    }
    return place;
}

// Looking and creating happen under one hold of the lock, so two threads that want the same child get one.
XMLNodePtr XMLNodeImpl::Step(const PathItem& _item, Create _create) {
    const std::lock_guard lock(m_childrenLock);
    XMLNodePtr child = _item.selector.empty() ? FindChild(_item.name, _item.index)
                                              : FindChildByAttribute(kIdAttribute, _item.selector, true, _item.name);
    if (!child && _create == Create::Yes && IsWritableElementName(_item.name)) {
        child = CreateNode(_item.name);
        if (!_item.selector.empty()) child->SetAttribute(kIdAttribute, _item.selector);
        AppendChild(child);
    }
    return child;
}

XMLNodePtr XMLNodeImpl::FindChild(std::wstring_view _name, int _index) const {
    const auto positions = m_children.FindAll(_name);
    if (!_name.empty()) {
        return _index >= 0 && _index < std::ssize(positions) ? m_children.GetValueAt(positions[_index]) : XMLNodePtr();
    }
    // Elements without a name share their key with the text.
    for (const int position : positions) {
        if (!m_children.GetValueAt(position)->IsText() && _index-- == 0) return m_children.GetValueAt(position);
    }
    return {};
}

XMLNodePtr XMLNodeImpl::FindChildByAttribute(std::wstring_view _path, std::wstring_view _value, bool _exact,
                                             std::wstring_view _childName) const {
    const uint64_t wanted = StrHash64(_childName, true);
    const std::lock_guard lock(m_childrenLock);
    for (const auto& entry : m_children) {
        const XMLNodePtr& child = entry.value;
        if (child->IsText() ||
            (!_childName.empty() && (entry.hash != wanted || !EqualsInAnyCase(entry.key, _childName)))) {
            continue;
        }
        if (const auto text = child->FindAttribute<std::wstring>(_path); text && TextsMatch(*text, _value, _exact)) {
            return child;
        }
    }
    return {};
}

XMLNodePtr XMLNodeImpl::AddNode(std::wstring_view _path, std::wstring_view _text) {
    const bool fits = CountPathItems(_path) <= LevelsLeft() && IsCreatablePath(_path, LastPart::Element);
    const AttributePlace place = fits ? GetAttributePlace(_path, Create::Yes) : AttributePlace();
    if (!place.node) return {};
    XMLNodePtr node = CreateNode(place.item.name);
    node->AppendText(_text);
    place.node->AppendChild(node);
    return node;
}

bool XMLNodeImpl::RemoveNode(std::wstring_view _path) {
    const XMLNodePtr node = _path.empty() ? XMLNodePtr() : GetNode(_path);
    const XMLNodePtr parent = node ? node->GetParent() : XMLNodePtr();
    return parent && parent->RemoveChild(*node);
}

}  // namespace kx::XMLParse
