// IKXProps over an object's own property tree. Any thread may call it.
//
// A name that is "runtime" or begins with "runtime::" goes to the runtime's process-wide properties instead, and a few
// reserved names are answered without the tree.
#pragma once

#include <kestrix/props.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/rw_lock.h"
#include "props/node.h"

namespace kx {

class IMPropsImpl : public IKXProps {
public:
    STDMETHODIMP PropsSet(BSTR _name, BSTR _value) noexcept override;
    STDMETHODIMP PropsGet(BSTR _name, BSTR* _value) noexcept override;
    STDMETHODIMP PropsGetCount(BSTR _node, int* _count) noexcept override;
    STDMETHODIMP PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept override;
    STDMETHODIMP PropsRemove(BSTR _name) noexcept override;
    STDMETHODIMP PropsInfoGet(BSTR _name, int _item, BSTR* _text) noexcept override;
    STDMETHODIMP PropsOptionGetCount(BSTR _name, int* _count) noexcept override;
    STDMETHODIMP PropsOptionGetByIndex(BSTR _name, int _index, BSTR* _option, BSTR* _help) noexcept override;
    STDMETHODIMP PropsOptionSet(BSTR _name, int _index) noexcept override;
    STDMETHODIMP PropsOptionGet(BSTR _name, int* _index, BSTR* _option, BSTR* _help) noexcept override;

    // The root, "m-props". It is the same node for the object's whole life.
    const XMLParse::XMLNodePtr& GetXMLProps() const noexcept { return m_pXMLProps; }
    // Empty when there is no such node.
    XMLParse::XMLNodePtr GetPropsNode(std::wstring_view _path) const { return m_pXMLProps->GetNode(_path); }

protected:
    IMPropsImpl();
    ~IMPropsImpl() = default;

    // Follows every set that changed the tree, with no lock held. Its result is the set's; the value stays either way.
    virtual HRESULT OnSetMProps(std::wstring_view _name, std::wstring_view _value) = 0;

private:
    HRESULT Set(std::wstring_view _name, std::wstring_view _value);
    HRESULT Store(std::wstring_view _name, std::wstring_view _value);
    HRESULT Get(std::wstring_view _name, BSTR* _value);
    std::optional<std::wstring> Read(std::wstring_view _name);
    HRESULT GetCount(std::wstring_view _path, int& _count);
    HRESULT GetByIndex(std::wstring_view _path, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode);
    HRESULT GetDescribedValue(int _index, BSTR* _value);
    HRESULT Remove(std::wstring_view _name);
    // The names that a schema describes, then the node's other attributes; empty without a schema.
    static std::vector<std::wstring> SchemaNames(XMLParse::XMLNodeImpl& _node);
    static int ListedAttributes(const XMLParse::XMLNodeImpl& _node, const std::vector<std::wstring>& _schemaNames);
    std::vector<std::wstring> Options(std::wstring_view _name) const;
    std::optional<std::wstring> OptionHelp(std::wstring_view _name, std::wstring_view _option) const;

    CRWSynchroLiteRW m_propsLock;
    const XMLParse::XMLNodePtr m_pXMLProps;
};

}  // namespace kx
