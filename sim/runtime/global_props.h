// The runtime's global properties: texts by their full path, with no schema and so no options. Any thread may call.
#pragma once

#include <kestrix/props.h>

namespace kx::sim {

class GlobalProps : public IKXProps {
public:
    STDMETHODIMP PropsSet(BSTR _name, BSTR _value) noexcept override;
    STDMETHODIMP PropsGet(BSTR _name, BSTR* _value) noexcept override;
    // A node lists all the properties below it, in the order of their names.
    STDMETHODIMP PropsGetCount(BSTR _node, int* _count) noexcept override;
    STDMETHODIMP PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept override;
    STDMETHODIMP PropsRemove(BSTR _name) noexcept override;
    STDMETHODIMP PropsInfoGet(BSTR _name, int _item, BSTR* _text) noexcept override;
    STDMETHODIMP PropsOptionGetCount(BSTR _name, int* _count) noexcept override;
    STDMETHODIMP PropsOptionGetByIndex(BSTR _name, int _index, BSTR* _option, BSTR* _help) noexcept override;
    STDMETHODIMP PropsOptionSet(BSTR _name, int _index) noexcept override;
    STDMETHODIMP PropsOptionGet(BSTR _name, int* _index, BSTR* _option, BSTR* _help) noexcept override;

protected:
    ~GlobalProps() = default;
};

// IMProps, which passes each call on.
class OlderProps : public IMProps {
public:
    STDMETHODIMP PropsSet(BSTR _name, BSTR _value) noexcept override;
    STDMETHODIMP PropsGet(BSTR _name, BSTR* _value) noexcept override;
    STDMETHODIMP PropsGetCount(BSTR _node, int* _count) noexcept override;
    STDMETHODIMP PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept override;
    STDMETHODIMP PropsRemove(BSTR _name) noexcept override;

protected:
    explicit OlderProps(IKXProps& _props) : m_props(_props) {}
    ~OlderProps() = default;

private:
    IKXProps& m_props;
};

}  // namespace kx::sim
