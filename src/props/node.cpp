/*
 * Covers a node's lifetime, its name and the way up to its ancestors. Parents own their children
 * by counted references, while a child has only a bare pointer back; GetParent turns that into a
 * counted one, and the upward walks build on it. They hold no lock between steps, so the tree may
 * change while they run.
 */
#include "props/node.h"

#include "base/text.h"
#include "com/object.h"
#include "props/xml_names.h"

namespace kx::XMLParse {

XMLNodePtr CreateNode(std::wstring_view _name) {
    return XMLNodeImpl::New(XMLNodeImpl::Kind::Element, _name);
}

XMLNodeImpl::XMLNodeImpl(Kind _kind, std::wstring_view _nameOrText)
    : m_isText(_kind == Kind::Text), m_nameOrText(_nameOrText) {}

XMLNodeImpl::~XMLNodeImpl() {
    // Children that others still hold outlive this node, so their pointers to it must be cleared
    // before its memory goes.
    SetParentOfChildren(nullptr);
}

STDMETHODIMP XMLNodeImpl::QueryInterface(REFIID _iid, void** _object) noexcept {
    return HandOut(InterfaceMap<IMNode, IMAttributes>::Find(this, _iid), _object);
}

STDMETHODIMP_(ULONG) XMLNodeImpl::AddRef() noexcept {
    return ++m_references;
}

STDMETHODIMP_(ULONG) XMLNodeImpl::Release() noexcept {
    // The count is kept in a local because, once it is lowered, another thread may delete the
    // node; reading the member again could touch freed memory.
    const ULONG references = --m_references;
    if (references == 0) delete this;
    return references;
}

// Fails once the last reference has gone.
bool XMLNodeImpl::TryAddRef() noexcept {
    ULONG references = m_references;
    // A failed exchange reloads the count, so each round tests for 0 again. A plain increment
    // could revive a node that is already being destroyed.
    while (references != 0 && !m_references.compare_exchange_weak(references, references + 1)) {
    }
    return references != 0;
}

std::wstring XMLNodeImpl::GetName() const {
    const std::lock_guard lock(m_lock);
    return m_isText ? std::wstring() : m_nameOrText;
}

bool XMLNodeImpl::HasName(std::wstring_view _name) const {
    const std::lock_guard lock(m_lock);
    return !m_isText && (_name.empty() ? !m_nameOrText.empty() : EqualsNoCase(m_nameOrText, _name));
}

bool XMLNodeImpl::SetName(std::wstring_view _name) {
    if (!IsWritableElementName(_name)) return false;
    // The parent's lock is held throughout, so that name and key agree however renames interleave.
    const XMLNodePtr parent = GetParent();
    // Taken before m_lock, under which no other lock may be taken. A root has no list to protect
    // and gets an empty lock.
    const auto parentLock = parent ? std::unique_lock(parent->m_childrenLock) : std::unique_lock<RecursiveLock>();
    {
        const std::lock_guard lock(m_lock);
        if (m_isText || m_nameOrText == _name) return false;
        m_nameOrText = _name;
    }
    // The parent files its children by name, so the key must follow or lookups would miss the
    // node. There is no position if the node was removed after GetParent.
    if (const std::optional<int> position = parent ? parent->PositionOf(*this) : std::nullopt) {
        parent->m_children.ReplaceAt(*position, _name, XMLNodePtr(this));
    }
    return true;
}

std::wstring XMLNodeImpl::GetValue() const {
    const std::lock_guard lock(m_lock);
    return m_isText ? m_nameOrText : std::wstring();
}

// A dying parent cannot be freed while this lock is held, since its destructor needs the lock to clear the pointer.
XMLNodePtr XMLNodeImpl::GetParent() const {
    const std::lock_guard lock(m_lock);
    // TryAddRef has already counted the reference, so Adopt takes it over without adding another.
    return CComPtr<XMLNodeImpl>::Adopt(m_parent && m_parent->TryAddRef() ? m_parent : nullptr);
}

void XMLNodeImpl::SetParent(XMLNodeImpl* _parent) noexcept {
    const std::lock_guard lock(m_lock);
    m_parent = _parent;
}

XMLNodePtr XMLNodeImpl::GetRoot() {
    XMLNodePtr root(this);
    while (const XMLNodePtr parent = root->GetParent()) root = parent;
    return root;
}

// How many levels of elements still fit below the node.
size_t XMLNodeImpl::LevelsLeft() const {
    // A root has 256 - 1 = 255 levels below it, and each ancestor costs one: with two ancestors,
    // 253 are left.
    size_t left = m_isText ? 0 : kMaxLevels - 1;
    for (XMLNodePtr node = GetParent(); node && left > 0; node = node->GetParent()) --left;
    return left;
}

std::wstring XMLNodeImpl::GetPath(const IUnknown* _ancestor) {
    std::wstring path;
    for (XMLNodePtr node(this); !m_isText && node.Get() != _ancestor;) {
        const XMLNodePtr parent = node->GetParent();
        if (!parent) break;
        // Names go in at the front, and only this node's own lacks a separator after it. The
        // root's name never gets in, because the loop ends at a node without a parent.
        path.insert(0, node->GetName().append(node.Get() == this ? L"" : kPathSeparator));
        node = parent;
    }
    return path;
}

void XMLNodeImpl::Clear() {
    // No lock spans the three steps, so another thread can meet a node that is only partly
    // cleared.
    RemoveAllAttributes();
    m_objects.Clear();
    RemoveAllChildren();
}

}  // namespace kx::XMLParse
