// The node as hosts see it: each method of IMNode checks its arguments, calls the tree and turns the answer into a
// result code. Any thread. Only the tree itself includes this.
#pragma once

#include "props/node.h"

namespace kx::XMLParse {

// Adds the host-facing methods to XMLNodeImpl and no data of its own: name, attributes, children,
// locks and reference count stay in the base, so both are one object with one lifetime.
// XMLNodeImpl::New makes the instances, which lets tree code work through base pointers alone. The
// methods are noexcept, so an implementation must turn an exception into a result code before it
// gets out.
class CoXMLNode final : public XMLNodeImpl {
public:
    // Public because New belongs to the base class and could not reach a private constructor. The
    // new node has no reference yet and must go straight into an XMLNodePtr.
    CoXMLNode(Kind _kind, std::wstring_view _nameOrText) : XMLNodeImpl(_kind, _nameOrText) {}

    STDMETHODIMP AttributesGetCount(int* _count) noexcept override;
    STDMETHODIMP AttributesGetByIndex(int _index, BSTR* _name, BSTR* _value) noexcept override;
    STDMETHODIMP AttributesRemove(BSTR _path) noexcept override;
    STDMETHODIMP AttributesRemoveAll() noexcept override;
    STDMETHODIMP AttributesStringSet(BSTR _path, BSTR _value) noexcept override;
    STDMETHODIMP AttributesBoolSet(BSTR _path, BOOL _value) noexcept override;
    STDMETHODIMP AttributesIntSet(BSTR _path, int _value) noexcept override;
    STDMETHODIMP AttributesDoubleSet(BSTR _path, double _value) noexcept override;
    STDMETHODIMP AttributesGetWithDefault(BSTR _path, BOOL* _found, BSTR* _value) noexcept override;
    STDMETHODIMP AttributesStringGet(BSTR _path, BSTR* _value) noexcept override;
    STDMETHODIMP AttributesIntGet(BSTR _path, int* _value) noexcept override;
    STDMETHODIMP AttributesBoolGet(BSTR _path, BOOL* _value) noexcept override;
    STDMETHODIMP AttributesDoubleGet(BSTR _path, double* _value) noexcept override;
    STDMETHODIMP AttributesMultipleSet(BSTR _text, int _mode) noexcept override;
    STDMETHODIMP AttributesMultipleGet(BSTR* _text) noexcept override;
    STDMETHODIMP AttributesClone(IMAttributes** _clone) noexcept override;
    STDMETHODIMP AttributesCopyFrom(IMAttributes* _source, int _mode) noexcept override;
    STDMETHODIMP AttributesInfoGetCount(int* _count) noexcept override;
    STDMETHODIMP AttributesInfoGetByIndex(int _index, BSTR* _name) noexcept override;
    STDMETHODIMP AttributesInfoGet(BSTR _path, int _item, BSTR* _text) noexcept override;
    STDMETHODIMP AttributesOptionInfoGet(BSTR _path, BSTR _value, BSTR _key, BSTR* _text) noexcept override;

    STDMETHODIMP NodeNameGet(BSTR* _name) noexcept override;
    STDMETHODIMP NodeNameSet(BSTR _name) noexcept override;
    STDMETHODIMP NodeValueGet(BSTR* _text) noexcept override;
    STDMETHODIMP NodeValueSet(BSTR _text) noexcept override;
    // An empty path, as for a root or for the ancestor itself, gives S_OK and leaves *_path as it
    // was.
    STDMETHODIMP NodePathGet(BSTR* _path, IUnknown* _ancestor) noexcept override;
    // S_FALSE for a node without a parent; *_parent is then not written.
    STDMETHODIMP NodeParentGet(IMNode** _parent) noexcept override;
    STDMETHODIMP NodeRemove() noexcept override;
    STDMETHODIMP NodesGetCount(int* _count) noexcept override;
    // Name and node come from one lookup, so they belong together even while other threads change
    // the children. Without a child, neither is written.
    STDMETHODIMP NodesGetByIndex(int _index, BSTR* _name, IMNode** _node) noexcept override;
    STDMETHODIMP NodesAdd(BSTR _path, BSTR _text, IMNode** _node) noexcept override;
    STDMETHODIMP NodesGet(BSTR _path, BOOL _create, IMNode** _node) noexcept override;
    // S_FALSE when nothing was removed, E_INVALIDARG for an empty path.
    STDMETHODIMP NodesRemove(BSTR _path) noexcept override;
    STDMETHODIMP NodesRemoveAll(BOOL _attributesToo) noexcept override;
    STDMETHODIMP NodeXMLSet(BSTR _xml, BOOL _takeName) noexcept override;
    STDMETHODIMP NodeXMLGet(BSTR* _xml, int _reserved) noexcept override;
    STDMETHODIMP NodeClone(IMNode** _clone) noexcept override;
    STDMETHODIMP Reserved40() noexcept override;
    STDMETHODIMP NodeInfoGet(BSTR _key, BSTR* _text) noexcept override;
    // Adds no reference, so the address is good only while the caller holds one by other means.
    STDMETHODIMP_(void*) NodeAddressGet() noexcept override;
};

// As CopyOut, with a null BSTR for no text.
void CopyOutOrNull(const std::optional<std::wstring>& _text, BSTR* _out);

}  // namespace kx::XMLParse
