/*
 * Carries host calls on a node into the tree and brings the answers back. BSTR arguments are read
 * through View, the tree answers with XMLNodePtr or std::wstring, and results leave as strings
 * from CopyOut and CopyOutOrNull or as interface pointers obtained by QueryInterface. Bodies that
 * build strings run inside ComBoundary; the methods are noexcept, so an exception that got past it
 * would end the process. S_FALSE tells a host that there was nothing to act on, while kNotFound
 * and kBadIndex report a failed lookup. No state is kept here.
 */
#include "props/com_node.h"

#include "com/bstr.h"
#include "com/error.h"
#include "com/ptr.h"
#include "props/xml_names.h"

namespace kx::XMLParse {
namespace {

// Hands out a node through an argument that the caller may have left out, or gives the result for there being none.
HRESULT HandOutNode(const XMLNodePtr& _node, IMNode** _out, HRESULT _whenMissing) {
    if (!_node) return _whenMissing;
    // A caller that passes no _out still learns from S_OK that the node exists or was made.
    // Otherwise QueryInterface adds the reference that the host has to release.
    return _out ? _node->QueryInterface(IID_PPV_ARGS(_out)) : S_OK;
}

}  // namespace

// Defined here because this is where the concrete class is known; the tree itself handles nodes
// through the base. The count starts at 0, and the XMLNodePtr takes the first reference.
XMLNodePtr XMLNodeImpl::New(Kind _kind, std::wstring_view _nameOrText) {
    return XMLNodePtr(new CoXMLNode(_kind, _nameOrText));
}

void CopyOutOrNull(const std::optional<std::wstring>& _text, BSTR* _out) {
    // Detach gives up the string without freeing it, so ownership passes to the caller.
    if (_out) *_out = _text ? CComBSTR(*_text).Detach() : nullptr;
}

STDMETHODIMP CoXMLNode::NodeNameGet(BSTR* _name) noexcept {
    return ComBoundary([&] {
        CopyOut(GetName(), _name);
        return _name ? S_OK : E_POINTER;
    });
}

STDMETHODIMP CoXMLNode::NodeNameSet(BSTR _name) noexcept {
    return ComBoundary([&] {
        // Tested here although SetName tests it too, because SetName also gives false for an
        // unchanged name and for a text node. Its answer is dropped below, so those two cases
        // count as S_OK.
        if (!IsWritableElementName(View(_name))) return E_INVALIDARG;
        SetName(View(_name));
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodeValueGet(BSTR* _text) noexcept {
    return ComBoundary([&] {
        CopyOutOrNull(FindText(), _text);
        return _text ? S_OK : E_POINTER;
    });
}

STDMETHODIMP CoXMLNode::NodeValueSet(BSTR _text) noexcept {
    return ComBoundary([&] {
        SetText(View(_text));
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodePathGet(BSTR* _path, IUnknown* _ancestor) noexcept {
    return ComBoundary([&] {
        // GetPath compares bare pointers. COM promises one fixed pointer per object only for
        // IUnknown, so the ancestor is first asked for that one, whichever interface the host
        // passed.
        if (const std::wstring path = GetPath(Query<IUnknown>(_ancestor).Get()); !path.empty()) {
            CopyOut(path, _path);
        }
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodeParentGet(IMNode** _parent) noexcept {
    const XMLNodePtr parent = GetParent();
    return parent ? parent->QueryInterface(__uuidof(IMNode), reinterpret_cast<void**>(_parent)) : S_FALSE;
}

STDMETHODIMP CoXMLNode::NodeRemove() noexcept {
    return ComBoundary([&] {
        const XMLNodePtr parent = GetParent();
        if (!parent) return S_FALSE;
        // The root test comes first, so a root keeps its content. The local parent pointer keeps
        // the parent alive until RemoveChild is done, and the host's own reference keeps this
        // node, now emptied, alive after that.
        Clear();
        parent->RemoveChild(*this);
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodesGetCount(int* _count) noexcept {
    return ComBoundary([&] {
        if (!_count) return E_POINTER;
        *_count = GetElementCount();
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodesGetByIndex(int _index, BSTR* _name, IMNode** _node) noexcept {
    return ComBoundary([&] {
        const XMLNodePtr child = GetElementByIndex(_index);
        if (child) CopyOut(child->GetName(), _name);
        return HandOutNode(child, _node, kBadIndex);
    });
}

STDMETHODIMP CoXMLNode::NodesAdd(BSTR _path, BSTR _text, IMNode** _node) noexcept {
    return ComBoundary([&] {
        // For the tree an empty path means the node itself, so it is refused before it gets there.
        // The node is added even when the host passes no _node.
        return View(_path).empty() ? E_INVALIDARG : HandOutNode(AddNode(View(_path), View(_text)), _node, E_INVALIDARG);
    });
}

STDMETHODIMP CoXMLNode::NodesGet(BSTR _path, BOOL _create, IMNode** _node) noexcept {
    return ComBoundary([&] {
        if (View(_path).empty()) return E_INVALIDARG;
        // Creating fails only for a path that is too deep.
        return _create ? HandOutNode(GetNode(View(_path), Create::Yes), _node, E_INVALIDARG)
                       : HandOutNode(GetNode(View(_path)), _node, kNotFound);
    });
}

STDMETHODIMP CoXMLNode::NodesRemove(BSTR _path) noexcept {
    return ComBoundary([&] {
        if (View(_path).empty()) return E_INVALIDARG;
        return RemoveNode(View(_path)) ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CoXMLNode::NodesRemoveAll(BOOL _attributesToo) noexcept {
    return ComBoundary([&] {
        // Narrower than Clear: attached objects stay, and attributes go only on request.
        RemoveAllChildren();
        if (_attributesToo) RemoveAllAttributes();
        return S_OK;
    });
}

STDMETHODIMP CoXMLNode::NodeXMLSet(BSTR _xml, BOOL _takeName) noexcept {
    return ComBoundary([&] {
        // A null _xml leaves the node untouched. An empty string that is not null does reach
        // LoadXML, which finds no element, empties the node and gives the same E_INVALIDARG.
        return _xml ? LoadXML(View(_xml), _takeName ? LoadMode::Element : LoadMode::ElementKeepName) : E_INVALIDARG;
    });
}

STDMETHODIMP CoXMLNode::NodeXMLGet(BSTR* _xml, int /*_reserved*/) noexcept {
    return ComBoundary([&] {
        // A text node has no XML of its own, so the host gets S_OK with a null BSTR.
        CopyOutOrNull(IsText() ? std::nullopt : std::optional(GetXML()), _xml);
        return _xml ? S_OK : E_POINTER;
    });
}

STDMETHODIMP CoXMLNode::NodeClone(IMNode** _clone) noexcept {
    return ComBoundary([&] {
        if (!_clone) return E_POINTER;
        const XMLNodePtr clone = CreateNode(L"clone");
        // CopyInto gives -1 for a text node, which would read as a failure here. Skipping it makes
        // the clone of a text node a bare element named "clone".
        if (!IsText() && CopyInto(*clone, true) < 0) return E_INVALIDARG;
        return clone->QueryInterface(IID_PPV_ARGS(_clone));
    });
}

STDMETHODIMP CoXMLNode::Reserved40() noexcept {
    return E_NOTIMPL;
}

// Nodes of this module carry no information of their own.
STDMETHODIMP CoXMLNode::NodeInfoGet(BSTR /*_key*/, BSTR* _text) noexcept {
    // *_text is not written along with S_FALSE, so a host must look at the result before the
    // string.
    return _text ? S_FALSE : E_POINTER;
}

STDMETHODIMP_(void*) CoXMLNode::NodeAddressGet() noexcept {
    return this;
}

}  // namespace kx::XMLParse
