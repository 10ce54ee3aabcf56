// The property tree. A node is an element (a name, attributes, children) or a run of text inside one. Hosts see it as
// IMNode; the module calls the members below.
//
// Any thread may call any node at any time. Whatever is handed out is a copy or a counted reference. A call that
// crosses several nodes is not atomic. Names compare without regard to case. Nothing but a lack of memory throws.
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kestrix/node.h>

#include "base/auto_obj.h"
#include "base/lock.h"
#include "base/str_hash_map.h"
#include "com/module_lock.h"
#include "props/attribute.h"
#include "props/objects_map.h"
#include "props/path.h"

namespace kx::XMLParse {

class XMLNodeImpl;

// Empty where a lookup finds nothing.
using XMLNodePtr = CAutoObj<XMLNodeImpl>;

// A new root element. It locks the module while it lives, as every node does.
[[nodiscard]] XMLNodePtr CreateNode(std::wstring_view _name = {});

// Levels of elements in a tree, the root included. A call that would go deeper fails and changes nothing.
inline constexpr size_t kMaxLevels = 256;

// The child that describes a node's attributes. It is not counted among the node's elements.
inline constexpr std::wstring_view kSchemaName = L"attributes_info";

// The position of an attribute that goes after all others.
inline constexpr int kAppend = -1;

// Whether the missing nodes of a path are made.
enum class Create { No, Yes };

// Whether an attribute that exists takes the new value.
enum class Replace { No, Yes };

// What becomes of a node's attributes when a list of them arrives. Hosts pass these numbers.
enum class Merge { KeepExisting = 0, ReplaceExisting = 1, RemoveAllFirst = 2 };

// Whether the names in a list are paths. Paths create their nodes and always replace.
enum class Names { Plain, Paths };

enum class LoadMode {
    Element,          // the text's first element becomes the node, name and all
    ElementKeepName,  // the same, but a node that has a name keeps it
    ContentsOnly,     // the whole text becomes the node's children
};

// Markup keeps inline elements (b, span, ...) on the line of their neighbours.
enum class Layout { Plain, Markup };

// What a schema entry tells about an attribute. Hosts pass these numbers.
enum class InfoItem { Help, Type, Default, Values, Min, Max, Dynamic };

struct NamedText {
    std::wstring name;
    std::wstring text;
};

// The node that holds an attribute, and the last part of the attribute's path.
struct AttributePlace {
    CComPtr<XMLNodeImpl> node;
    PathItem item;
};

// The schemas in effect for a node. Either may be empty.
struct Schemas {
    XMLNodePtr own;
    XMLNodePtr inherited;
};

// An attribute's description, and the schema that it was found in.
struct SchemaEntry {
    XMLNodePtr entry;
    XMLNodePtr schema;
};

class XMLNodeImpl : public IMNode {
public:
    XMLNodeImpl(const XMLNodeImpl&) = delete;
    XMLNodeImpl& operator=(const XMLNodeImpl&) = delete;

    STDMETHODIMP QueryInterface(REFIID _iid, void** _object) noexcept final;
    STDMETHODIMP_(ULONG) AddRef() noexcept final;
    STDMETHODIMP_(ULONG) Release() noexcept final;

    // The node itself.

    [[nodiscard]] bool IsText() const noexcept { return m_isText; }
    // Empty for a text node.
    [[nodiscard]] std::wstring GetName() const;
    // Without a name: whether the node has one.
    [[nodiscard]] bool HasName(std::wstring_view _name = {}) const;
    // False when the name is the same, letter case included, and when the XML writer could not write it.
    bool SetName(std::wstring_view _name);
    // A text node's text; empty for an element.
    [[nodiscard]] std::wstring GetValue() const;
    // Empty for a root, for a node that was removed and for one that has outlived its parent.
    [[nodiscard]] XMLNodePtr GetParent() const;
    [[nodiscard]] XMLNodePtr GetRoot();
    // The names below the root, or below the ancestor, without indexes or selectors.
    [[nodiscard]] std::wstring GetPath(const IUnknown* _ancestor = nullptr);
    [[nodiscard]] ObjectsMap& Objects() noexcept { return m_objects; }
    // Removes attributes, attached objects and children. The name stays.
    void Clear();

    // Paths. An empty path is the node itself.

    [[nodiscard]] XMLNodePtr GetNode(std::wstring_view _path, Create _create = Create::No);
    // Walks all parts but the last. The item points into the path.
    [[nodiscard]] AttributePlace GetAttributePlace(std::wstring_view _path, Create _create = Create::No);
    // Always a new last child, with the missing nodes above it. Empty when the tree would get too deep.
    XMLNodePtr AddNode(std::wstring_view _path, std::wstring_view _text = {});
    bool RemoveNode(std::wstring_view _path);

    // Attributes. T is std::wstring (any kind of text, for a write), bool, int, long, DWORD or unsigned int (both shown
    // in hexadecimal), int64_t, float, double, or another type of value.h. A typed read gives the attribute that type.

    template <class T>
    [[nodiscard]] std::optional<T> FindAttribute(std::wstring_view _path);
    template <class T>
    [[nodiscard]] T GetAttribute(std::wstring_view _path, T _default = {});
    [[nodiscard]] bool HasAttribute(std::wstring_view _path);
    // Takes a name, not a path. The position applies to a new attribute.
    template <class T>
    bool SetAttribute(std::wstring_view _name, const T& _value, Replace _replace = Replace::Yes,
                      int _position = kAppend);
    template <class T>
    bool SetAttributeByPath(std::wstring_view _path, const T& _value, Create _create = Create::Yes,
                            Replace _replace = Replace::Yes, int _position = kAppend);
    // Atomic and wrapping; an absent attribute counts as 0. Gives the sum, also when there is no node to store it on.
    template <std::integral T = int>
    T IncrementAttribute(std::wstring_view _path, std::type_identity_t<T> _delta = 1);
    bool RemoveAttribute(std::wstring_view _path);
    void RemoveAttributes(std::initializer_list<std::wstring_view> _names);
    void RemoveAllAttributes();

    [[nodiscard]] int AttributesCount() const;
    [[nodiscard]] std::optional<NamedText> GetAttributeByIndex(int _index);
    // The node's path and the attribute's name.
    [[nodiscard]] std::optional<std::wstring> GetAttributeFullName(int _index);
    [[nodiscard]] std::vector<NamedText> GetAttributes();
    // " a='1' b='x y'", with the prefix before each name.
    [[nodiscard]] std::wstring GetAttributesText(std::wstring_view _prefix = {});
    // S_FALSE when the text holds no pair, E_INVALIDARG when a path is too deep.
    HRESULT SetAttributesFromText(std::wstring_view _text, Merge _merge = Merge::ReplaceExisting,
                                  Names _names = Names::Plain);

    // Children, in document order. Text nodes count as children; "elements" leaves out them and the schema.

    // Of that name, or all.
    [[nodiscard]] int GetChildrenCount(std::wstring_view _name = {}) const;
    [[nodiscard]] std::vector<XMLNodePtr> GetChildren() const;
    // An index out of range gives the last child.
    [[nodiscard]] XMLNodePtr GetChild(int _index) const;
    // The n-th child of that name. Without a name, as GetChild.
    [[nodiscard]] XMLNodePtr GetChildByName(int _index, std::wstring_view _name) const;
    // The first element, of that name if one is given, whose attribute has the value; in any case unless exact.
    [[nodiscard]] XMLNodePtr FindChildByAttribute(std::wstring_view _path, std::wstring_view _value, bool _exact,
                                                  std::wstring_view _childName = {}) const;
    [[nodiscard]] int GetElementCount() const;
    [[nodiscard]] std::vector<XMLNodePtr> GetElements() const;
    // A negative index gives the first.
    [[nodiscard]] XMLNodePtr GetElementByIndex(int _index) const;
    // Every element of that name at any depth below the node, depth first.
    [[nodiscard]] std::vector<XMLNodePtr> CollectNodes(std::wstring_view _name) const;
    bool RemoveChild(const XMLNodeImpl& _child);
    void RemoveAllChildren();

    // An element's text is that of its first text child.

    [[nodiscard]] std::optional<std::wstring> FindText() const;
    [[nodiscard]] std::wstring GetText() const { return FindText().value_or(std::wstring()); }
    // The default stands in for a missing node and for an empty text.
    [[nodiscard]] std::wstring GetNodeText(std::wstring_view _path, std::wstring_view _default = {});
    void SetText(std::wstring_view _text);
    // Extends the last child when that is text. False for an empty text.
    bool AppendText(std::wstring_view _text);

    // The schema. A node is described by its own schema child and by its parent's.

    [[nodiscard]] bool HasAttributesInfo();
    [[nodiscard]] Schemas GetAttributesInfo();
    // The names that the schemas in effect describe, then the node's other attributes, each once. Nothing when no
    // schema is in effect.
    [[nodiscard]] std::optional<std::vector<std::wstring>> GetAttributesInfoNames();
    [[nodiscard]] SchemaEntry GetAttributeInfo(std::wstring_view _path, Create _create = Create::No);
    [[nodiscard]] std::optional<std::wstring> GetAttributeInfoText(std::wstring_view _path, InfoItem _item);
    // The node that describes one allowed value; by default the attribute's present one.
    [[nodiscard]] XMLNodePtr GetAttributeOption(std::wstring_view _path, std::wstring_view _value = {});
    // Describes the allowed values and gives the attribute's entry. With display texts (they may be fewer than the
    // values) or a list to fill, each value gets a node; otherwise they are joined into the entry's "values".
    XMLNodePtr SetAttributeOptions(std::wstring_view _path, std::span<const std::wstring> _values,
                                   std::span<const std::wstring> _displayTexts = {},
                                   std::vector<XMLNodePtr>* _options = nullptr);

    // Whole subtrees.

    // Replaces attributes and children. Malformed markup is never an error. E_INVALIDARG for a text without an element
    // (the node is left empty) and for one that is too deep (the node is left as it was).
    HRESULT LoadXML(std::wstring_view _text, LoadMode _mode = LoadMode::Element);
    [[nodiscard]] std::wstring GetXML(Layout _layout = Layout::Plain);
    HRESULT SaveXML(IStream* _stream, int _depth, bool _terminate, Layout _layout = Layout::Plain);
    // Takes XML, name=value pairs or plain text, whichever the value looks like. An empty value clears the node.
    HRESULT PutValue(std::wstring_view _value);
    // Replaces the target's attributes and children by text copies of this node's, and gives the number of elements
    // made. -1 for a text node, for the node itself and for a target that would get too deep.
    int CopyInto(XMLNodeImpl& _target, bool _copyName);

protected:
    enum class Kind { Element, Text };

    XMLNodeImpl(Kind _kind, std::wstring_view _nameOrText);
    virtual ~XMLNodeImpl();

private:
    friend XMLNodePtr CreateNode(std::wstring_view _name);

    using CAttributesMap = CStrHashMap<XMLAttribute>;
    using CNodesMap = CStrHashMultiMap<XMLNodePtr>;

    static XMLNodePtr New(Kind _kind, std::wstring_view _nameOrText);
    bool TryAddRef() noexcept;
    void SetParent(XMLNodeImpl* _parent) noexcept;
    [[nodiscard]] size_t LevelsLeft() const;

    XMLNodePtr Step(const PathItem& _item, Create _create);
    [[nodiscard]] XMLNodePtr GetTextNode() const;
    void ExtendValue(std::wstring_view _text);
    void AppendChild(const XMLNodePtr& _child);
    void SwapChildren(CNodesMap& _children);
    void TakeContentOf(XMLNodeImpl& _draft);
    bool ReadContent(std::wstring_view _text, std::wstring_view _closingName, size_t _levelsLeft);
    int CopyToDraft(XMLNodeImpl& _draft, size_t _levelsLeft);

    // Needs m_lock.
    XMLAttribute* AttributeToWrite(std::wstring_view _name, Replace _replace, int _position);

    // These need m_childrenLock.
    [[nodiscard]] XMLNodePtr FindChild(std::wstring_view _name, int _index) const;
    [[nodiscard]] std::optional<int> PositionOf(const XMLNodeImpl& _child) const;
    void DetachChild(int _position);
    void SetParentOfChildren(XMLNodeImpl* _parent) noexcept;

    ModuleLock m_moduleLock;
    std::atomic<ULONG> m_references = 0;
    const bool m_isText;

    // Not recursive. No other lock is ever taken under this one.
    mutable CSRWLock m_lock;
    std::wstring m_nameOrText;
    CAttributesMap m_attributes;
    // Holds no reference. A parent clears it before letting go of the child, and never adopts a node that others can
    // reach, so a node's depth can only shrink.
    XMLNodeImpl* m_parent = nullptr;

    // Under this one only the locks of descendants are taken. Text children have the empty key.
    mutable RecursiveLock m_childrenLock;
    CNodesMap m_children;

    ObjectsMap m_objects;
};

template <class T>
std::optional<T> XMLNodeImpl::FindAttribute(std::wstring_view _path) {
    const AttributePlace place = GetAttributePlace(_path);
    if (_path.empty() || !place.node) return std::nullopt;
    const std::lock_guard lock(place.node->m_lock);
    XMLAttribute* attribute = place.node->m_attributes.Find(place.item.name);
    return attribute ? std::optional<T>(attribute->Get<T>()) : std::nullopt;
}

template <class T>
T XMLNodeImpl::GetAttribute(std::wstring_view _path, T _default) {
    return FindAttribute<T>(_path).value_or(std::move(_default));
}

template <class T>
bool XMLNodeImpl::SetAttribute(std::wstring_view _name, const T& _value, Replace _replace, int _position) {
    const std::lock_guard lock(m_lock);
    XMLAttribute* attribute = AttributeToWrite(_name, _replace, _position);
    if (attribute) attribute->Set(_value);
    return attribute != nullptr;
}

template <class T>
bool XMLNodeImpl::SetAttributeByPath(std::wstring_view _path, const T& _value, Create _create, Replace _replace,
                                     int _position) {
    const AttributePlace place = GetAttributePlace(_path, _create);
    return place.node && place.node->SetAttribute(place.item.name, _value, _replace, _position);
}

template <std::integral T>
T XMLNodeImpl::IncrementAttribute(std::wstring_view _path, std::type_identity_t<T> _delta) {
    const AttributePlace place = GetAttributePlace(_path);
    if (!place.node) return _delta;
    using Unsigned = std::make_unsigned_t<T>;
    const std::lock_guard lock(place.node->m_lock);
    XMLAttribute* attribute = place.node->AttributeToWrite(place.item.name, Replace::Yes, kAppend);
    if (!attribute) return _delta;
    const auto sum = static_cast<T>(static_cast<Unsigned>(attribute->Get<T>()) + static_cast<Unsigned>(_delta));
    attribute->Set(sum);
    return sum;
}

}  // namespace kx::XMLParse
