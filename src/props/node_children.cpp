#include <algorithm>
#include <functional>

#include "props/node.h"

namespace kx::XMLParse {
namespace {

bool IsListedElement(const XMLNodePtr& _node) {
    return !_node->IsText() && !_node->HasName(kSchemaName);
}

void Collect(const XMLNodeImpl& _node, std::wstring_view _name, std::vector<XMLNodePtr>& _found) {
    for (const XMLNodePtr& child : _node.GetChildren()) {
        if (child->HasName(_name)) _found.push_back(child);
        Collect(*child, _name, _found);
    }
}

}  // namespace

int XMLNodeImpl::GetChildrenCount(std::wstring_view _name) const {
    const std::lock_guard lock(m_childrenLock);
    return _name.empty() ? m_children.GetSize() : static_cast<int>(m_children.FindAll(_name).size());
}

std::vector<XMLNodePtr> XMLNodeImpl::GetChildren() const {
    std::vector<XMLNodePtr> children;
    const std::lock_guard lock(m_childrenLock);
    children.reserve(static_cast<size_t>(m_children.GetSize()));
    for (const auto& entry : m_children) children.push_back(entry.value);
    return children;
}

XMLNodePtr XMLNodeImpl::GetChild(int _index) const {
    const std::lock_guard lock(m_childrenLock);
    const int count = m_children.GetSize();
    return count == 0 ? XMLNodePtr() : m_children.GetValueAt(_index >= 0 && _index < count ? _index : count - 1);
}

XMLNodePtr XMLNodeImpl::GetChildByName(int _index, std::wstring_view _name) const {
    const std::lock_guard lock(m_childrenLock);
    return _name.empty() ? GetChild(_index) : FindChild(_name, _index);
}

std::vector<XMLNodePtr> XMLNodeImpl::GetElements() const {
    std::vector<XMLNodePtr> elements = GetChildren();
    std::erase_if(elements, std::not_fn(IsListedElement));
    return elements;
}

int XMLNodeImpl::GetElementCount() const {
    return static_cast<int>(GetElements().size());
}

XMLNodePtr XMLNodeImpl::GetElementByIndex(int _index) const {
    const std::lock_guard lock(m_childrenLock);
    for (const auto& entry : m_children) {
        if (IsListedElement(entry.value)) {
            if (_index <= 0) return entry.value;
            --_index;
        }
    }
    return {};
}

std::vector<XMLNodePtr> XMLNodeImpl::CollectNodes(std::wstring_view _name) const {
    std::vector<XMLNodePtr> found;
    Collect(*this, _name, found);
    return found;
}

// Only for a new node, which nobody else can reach.
void XMLNodeImpl::AppendChild(const XMLNodePtr& _child) {
    const std::lock_guard lock(m_childrenLock);
    m_children.Add(_child->m_isText ? std::wstring_view() : _child->m_nameOrText, _child);
    _child->SetParent(this);
}

std::optional<int> XMLNodeImpl::PositionOf(const XMLNodeImpl& _child) const {
    for (int position = 0; position < m_children.GetSize(); ++position) {
        if (m_children.GetValueAt(position).Get() == &_child) return position;
    }
    return std::nullopt;
}

void XMLNodeImpl::DetachChild(int _position) {
    m_children.GetValueAt(_position)->SetParent(nullptr);
    m_children.RemoveAt(_position);
}

void XMLNodeImpl::SetParentOfChildren(XMLNodeImpl* _parent) noexcept {
    for (const auto& entry : m_children) entry.value->SetParent(_parent);
}

bool XMLNodeImpl::RemoveChild(const XMLNodeImpl& _child) {
    const std::lock_guard lock(m_childrenLock);
    const std::optional<int> position = PositionOf(_child);
    if (!position) return false;
    const int gap = *position;
    DetachChild(gap);
    // Runs of text that now touch become one, unless one of them is the first or the last child.
    if (gap >= 2 && gap <= m_children.GetSize() - 2 && m_children.GetValueAt(gap - 1)->IsText() &&
        m_children.GetValueAt(gap)->IsText()) {
        m_children.GetValueAt(gap - 1)->ExtendValue(m_children.GetValueAt(gap)->GetValue());
        DetachChild(gap);
    }
    return true;
}

void XMLNodeImpl::RemoveAllChildren() {
    CNodesMap none;
    SwapChildren(none);
}

// The former children are handed back, so that their subtrees are destroyed outside the lock.
void XMLNodeImpl::SwapChildren(CNodesMap& _children) {
    const std::lock_guard lock(m_childrenLock);
    SetParentOfChildren(nullptr);
    std::swap(m_children, _children);
    SetParentOfChildren(this);
}

XMLNodePtr XMLNodeImpl::GetTextNode() const {
    const std::lock_guard lock(m_childrenLock);
    for (const int position : m_children.FindAll({})) {
        if (m_children.GetValueAt(position)->IsText()) return m_children.GetValueAt(position);
    }
    return {};
}

std::optional<std::wstring> XMLNodeImpl::FindText() const {
    const XMLNodePtr text = GetTextNode();
    return text ? std::optional(text->GetValue()) : std::nullopt;
}

std::wstring XMLNodeImpl::GetNodeText(std::wstring_view _path, std::wstring_view _default) {
    const XMLNodePtr node = GetNode(_path);
    std::wstring text = node ? node->GetText() : std::wstring();
    return text.empty() ? std::wstring(_default) : text;
}

void XMLNodeImpl::SetText(std::wstring_view _text) {
    const std::lock_guard lock(m_childrenLock);
    if (const XMLNodePtr text = GetTextNode()) {
        const std::lock_guard textLock(text->m_lock);
        text->m_nameOrText = _text;
    } else {
        AppendChild(New(Kind::Text, _text));
    }
}

bool XMLNodeImpl::AppendText(std::wstring_view _text) {
    if (_text.empty()) return false;
    const std::lock_guard lock(m_childrenLock);
    if (const XMLNodePtr last = GetChild(-1); last && last->IsText()) {
        last->ExtendValue(_text);
    } else {
        AppendChild(New(Kind::Text, _text));
    }
    return true;
}

void XMLNodeImpl::ExtendValue(std::wstring_view _text) {
    const std::lock_guard lock(m_lock);
    m_nameOrText += _text;
}

}  // namespace kx::XMLParse
