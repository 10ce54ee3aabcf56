#include "framework/props_impl.h"

#include <algorithm>
#include <iterator>

#include "base/crash_test.h"
#include "base/text.h"
#include "com/bstr.h"
#include "com/error.h"
#include "framework/info_props.h"
#include "framework/runtime_props.h"
#include "props/helpers.h"

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;
using XMLParse::XMLNodePtr;

constexpr std::wstring_view kDescribedValues = L"_info_";
constexpr std::wstring_view kAllAttributes = L"_all_props_";
constexpr std::wstring_view kAllNodes = L"_all_nodes_";

// Every operation but the set: the runtime's answer, in which a failure counts as "nothing there", or the object's own.
template <class RuntimeCall, class OwnCall>
HRESULT RuntimeOrOwn(BSTR _name, RuntimeCall _runtimeCall, OwnCall _ownCall) noexcept {
    return ComBoundary([&]() -> HRESULT {
        const std::optional<HRESULT> result = CallRuntimeProps(View(_name), _runtimeCall);
        if (!result) return _ownCall();
        return FAILED(*result) ? S_FALSE : *result;
    });
}

// Setting a::b::c makes a::b a node. An attribute a::b would hide that node from a get, so it becomes the node's text.
void DisplaceAttribute(XMLNodeImpl& _root, std::wstring_view _attributePath, XMLNodeImpl& _holder) {
    std::vector<std::wstring> parts = Str_SplitPath(_attributePath);
    if (parts.size() < 2) return;
    std::wstring holderPath = parts.front();
    for (size_t part = 1; part + 1 < parts.size(); ++part) holderPath.append(kPathSeparator).append(parts[part]);

    if (const auto text = _root.FindAttribute<std::wstring>(holderPath)) {
        _holder.SetText(*text);
        _root.RemoveAttribute(holderPath);
    }
}

CComBSTR TextOrNull(const std::optional<std::wstring>& _text) {
    return _text ? CComBSTR(std::wstring_view(*_text)) : CComBSTR();
}

// Both outputs or neither, so that a failed allocation leaves the caller nothing to free.
void CopyPairOut(std::wstring_view _name, const std::optional<std::wstring>& _value, BSTR* _nameOut, BSTR* _valueOut) {
    CComBSTR value = TextOrNull(_value);
    CopyOut(_name, _nameOut);
    if (_valueOut) *_valueOut = value.Detach();
}

bool IsIndexOf(const std::vector<std::wstring>& _list, int _index) {
    return _index >= 0 && _index < std::ssize(_list);
}

int PositionInAnyCase(const std::vector<std::wstring>& _options, const std::wstring& _value) {
    const auto found = std::ranges::find_if(_options, [&](const std::wstring& _option) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, _option.c_str(), -1, _value.c_str(), -1) ==
               CSTR_EQUAL;
    });
    return found == _options.end() ? -1 : static_cast<int>(found - _options.begin());
}

}  // namespace

IMPropsImpl::IMPropsImpl() : m_pXMLProps(XMLParse::CreateNode(L"m-props")) {}

STDMETHODIMP IMPropsImpl::PropsSet(BSTR _name, BSTR _value) noexcept {
    return ComBoundary([&] {
        const std::optional<HRESULT> result =
            CallRuntimeProps(View(_name), [&](auto& _props, BSTR _rest) { return _props.PropsSet(_rest, _value); });
        return result ? *result : Set(View(_name), View(_value));
    });
}

STDMETHODIMP IMPropsImpl::PropsGet(BSTR _name, BSTR* _value) noexcept {
    return RuntimeOrOwn(
        _name, [&](auto& _props, BSTR _rest) { return _props.PropsGet(_rest, _value); },
        [&] { return Get(View(_name), _value); });
}

STDMETHODIMP IMPropsImpl::PropsGetCount(BSTR _node, int* _count) noexcept {
    if (!_count) return E_POINTER;
    return RuntimeOrOwn(
        _node, [&](auto& _props, BSTR _rest) { return _props.PropsGetCount(_rest, _count); },
        [&] { return GetCount(View(_node), *_count); });
}

STDMETHODIMP IMPropsImpl::PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept {
    return RuntimeOrOwn(
        _node, [&](auto& _props, BSTR _rest) { return _props.PropsGetByIndex(_rest, _index, _name, _value, _isNode); },
        [&] { return GetByIndex(View(_node), _index, _name, _value, _isNode); });
}

STDMETHODIMP IMPropsImpl::PropsRemove(BSTR _name) noexcept {
    if (View(_name).empty()) return E_INVALIDARG;
    return RuntimeOrOwn(
        _name, [](auto& _props, BSTR _rest) { return _props.PropsRemove(_rest); }, [&] { return Remove(View(_name)); });
}

STDMETHODIMP IMPropsImpl::PropsInfoGet(BSTR _name, int _item, BSTR* _text) noexcept {
    if (View(_name).empty()) return E_INVALIDARG;
    return RuntimeOrOwn(
        _name, [&](IKXProps& _props, BSTR _rest) { return _props.PropsInfoGet(_rest, _item, _text); },
        [&] {
            const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Shared);
            return m_pXMLProps->AttributesInfoGet(_name, _item, _text);
        });
}

STDMETHODIMP IMPropsImpl::PropsOptionGetCount(BSTR _name, int* _count) noexcept {
    if (!_count) return E_POINTER;
    return RuntimeOrOwn(
        _name, [&](IKXProps& _props, BSTR _rest) { return _props.PropsOptionGetCount(_rest, _count); },
        [&] {
            *_count = static_cast<int>(Options(View(_name)).size());
            return S_OK;
        });
}

STDMETHODIMP IMPropsImpl::PropsOptionGetByIndex(BSTR _name, int _index, BSTR* _option, BSTR* _help) noexcept {
    return RuntimeOrOwn(
        _name,
        [&](IKXProps& _props, BSTR _rest) { return _props.PropsOptionGetByIndex(_rest, _index, _option, _help); },
        [&] {
            const std::vector<std::wstring> options = Options(View(_name));
            if (!IsIndexOf(options, _index)) return kBadIndex;
            CopyPairOut(options[_index], OptionHelp(View(_name), options[_index]), _option, _help);
            return S_OK;
        });
}

STDMETHODIMP IMPropsImpl::PropsOptionSet(BSTR _name, int _index) noexcept {
    return RuntimeOrOwn(
        _name, [&](IKXProps& _props, BSTR _rest) { return _props.PropsOptionSet(_rest, _index); },
        [&] {
            const std::vector<std::wstring> options = Options(View(_name));
            return IsIndexOf(options, _index) ? Set(View(_name), options[_index]) : kBadIndex;
        });
}

STDMETHODIMP IMPropsImpl::PropsOptionGet(BSTR _name, int* _index, BSTR* _option, BSTR* _help) noexcept {
    if (_index) *_index = -1;
    return RuntimeOrOwn(
        _name, [&](IKXProps& _props, BSTR _rest) { return _props.PropsOptionGet(_rest, _index, _option, _help); },
        [&] {
            const auto value = m_pXMLProps->FindAttribute<std::wstring>(View(_name));
            if (!value) return S_FALSE;
            if (_index) *_index = PositionInAnyCase(Options(View(_name)), *value);
            if (_help) *_help = TextOrNull(OptionHelp(View(_name), *value)).Detach();
            return S_OK;
        });
}

HRESULT IMPropsImpl::Set(std::wstring_view _name, std::wstring_view _value) {
    if (EqualsNoCase(_name, kCrashTestProperty)) {
        CrashTest_Run(Narrow(_value));
        return S_OK;
    }
    const HRESULT stored = Store(_name, _value);
    return FAILED(stored) ? stored : OnSetMProps(_name, _value);
}

HRESULT IMPropsImpl::Store(std::wstring_view _name, std::wstring_view _value) {
    const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Exclusive);
    if (_name.empty()) return _value.empty() ? E_INVALIDARG : m_pXMLProps->PutValue(_value);

    if (const XMLNodePtr node = GetPropsNode(_name)) {
        node->SetText(_value);
        return S_OK;
    }
    const XMLParse::AttributePlace place = m_pXMLProps->GetAttributePlace(_name, XMLParse::Create::Yes);
    if (!place.node || !place.node->SetAttribute(place.item.name, _value)) return E_INVALIDARG;
    DisplaceAttribute(*m_pXMLProps, _name, *place.node);
    return S_OK;
}

HRESULT IMPropsImpl::Get(std::wstring_view _name, BSTR* _value) {
    if (!_value) return E_POINTER;
    std::optional<std::wstring> text = InformationProperty(_name);
    if (!text) text = Read(_name);
    if (!text) return S_FALSE;
    CopyOut(*text, _value);
    return S_OK;
}

std::optional<std::wstring> IMPropsImpl::Read(std::wstring_view _name) {
    const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Shared);
    if (_name.empty()) return m_pXMLProps->GetXML();
    if (auto value = m_pXMLProps->FindAttribute<std::wstring>(_name)) return value;

    const XMLNodePtr node = GetPropsNode(_name);
    if (!node) return std::nullopt;
    if (auto text = node->FindText()) return text;
    return node->GetAttributesText();
}

HRESULT IMPropsImpl::GetCount(std::wstring_view _path, int& _count) {
    const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Shared);
    const XMLNodePtr node = GetPropsNode(_path);
    if (!node) return E_INVALIDARG;
    _count = ListedAttributes(*node, SchemaNames(*node)) + node->GetElementCount();
    return S_OK;
}

// A node lists its attributes, then its children.
HRESULT IMPropsImpl::GetByIndex(std::wstring_view _path, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) {
    const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Shared);
    if (_isNode) *_isNode = FALSE;
    const XMLNodePtr node = GetPropsNode(_path);
    if (!node) return EqualsNoCase(_path, kDescribedValues) ? GetDescribedValue(_index, _value) : E_INVALIDARG;
    if (_index < 0) return kBadIndex;
    // Made afresh for each call, so that neither another node's count nor another thread's enumeration shifts it.
    const std::vector<std::wstring> schemaNames = SchemaNames(*node);
    if (IsIndexOf(schemaNames, _index)) {
        const std::wstring& name = schemaNames[_index];
        CopyPairOut(name, node->FindAttribute<std::wstring>(name), _name, _value);
        return S_OK;
    }
    // A device's thread changes the tree without this lock, so what was counted may be gone.
    const int attributes = ListedAttributes(*node, schemaNames);
    if (_index < attributes) {
        const std::optional<XMLParse::NamedText> attribute = node->GetAttributeByIndex(_index);
        if (!attribute) return E_UNEXPECTED;
        CopyPairOut(attribute->name, attribute->text, _name, _value);
        return S_OK;
    }
    if (_index - attributes >= node->GetElementCount()) return kBadIndex;
    const XMLNodePtr child = node->GetElementByIndex(_index - attributes);
    if (!child) return E_UNEXPECTED;
    CopyPairOut(child->GetName(), child->FindText(), _name, _value);
    if (_isNode) *_isNode = TRUE;
    return S_OK;
}

// The value of the attribute that the root's schema names at the index.
HRESULT IMPropsImpl::GetDescribedValue(int _index, BSTR* _value) {
    CComBSTR name;
    m_pXMLProps->AttributesInfoGetByIndex(_index, name.Put());
    if (name.IsEmpty()) return E_INVALIDARG;
    if (const auto value = m_pXMLProps->FindAttribute<std::wstring>(name.View())) CopyOut(*value, _value);
    return S_OK;
}

HRESULT IMPropsImpl::Remove(std::wstring_view _name) {
    const CRWSynchroLiteGuard guard(m_propsLock, LockMode::Exclusive);
    if (EqualsNoCase(_name, kAllAttributes)) {
        m_pXMLProps->RemoveAllAttributes();
    } else if (EqualsNoCase(_name, kAllNodes)) {
        m_pXMLProps->RemoveAllChildren();
    } else if (!m_pXMLProps->RemoveAttribute(_name) && !m_pXMLProps->RemoveNode(_name)) {
        return E_INVALIDARG;
    }
    return S_OK;
}

std::vector<std::wstring> IMPropsImpl::SchemaNames(XMLNodeImpl& _node) {
    return _node.GetAttributesInfoNames().value_or(std::vector<std::wstring>());
}

int IMPropsImpl::ListedAttributes(const XMLNodeImpl& _node, const std::vector<std::wstring>& _schemaNames) {
    return _schemaNames.empty() ? _node.AttributesCount() : static_cast<int>(_schemaNames.size());
}

std::vector<std::wstring> IMPropsImpl::Options(std::wstring_view _name) const {
    const std::wstring values = m_pXMLProps->GetAttributeInfoText(_name, XMLParse::InfoItem::Values).value_or(L"");
    if (values.find(L'|') == std::wstring::npos) return Str_SplitList(values);
    std::vector<std::wstring> options = SplitText(values);
    std::erase(options, std::wstring());
    return options;
}

std::optional<std::wstring> IMPropsImpl::OptionHelp(std::wstring_view _name, std::wstring_view _option) const {
    const XMLNodePtr option = _option.empty() ? nullptr : m_pXMLProps->GetAttributeOption(_name, _option);
    return option ? option->FindText() : std::nullopt;
}

}  // namespace kx
