#include "sim/runtime/global_props.h"

#include "base/text.h"
#include "com/bstr.h"
#include "sim/runtime/calls.h"
#include "sim/runtime/globals.h"

namespace kx::sim {
namespace {

using Props = ByName<std::wstring>;

template <class Body>
HRESULT AnswerWithProps(RuntimeCall _call, Body _body) noexcept {
    return Answer(_call, [&] {
        Globals& globals = Globals::Instance();
        const std::lock_guard lock(globals.lock);
        return _body(globals.props);
    });
}

HRESULT Read(const Props& _props, std::wstring_view _name, BSTR* _value) {
    const auto found = _props.find(_name);
    if (found == _props.end()) return S_FALSE;
    CopyOut(found->second, _value);
    return S_OK;
}

Props Below(const Props& _props, std::wstring_view _node) {
    const std::wstring prefix = _node.empty() ? L"" : std::wstring(_node).append(kPathSeparator);
    Props below;
    for (const auto& [name, value] : _props) {
        if (name.starts_with(prefix)) below.emplace(name.substr(prefix.size()), value);
    }
    return below;
}

}  // namespace

HRESULT GlobalProps::PropsSet(BSTR _name, BSTR _value) noexcept {
    return AnswerWithProps(RuntimeCall::PropsSet, [&](Props& _props) {
        if (View(_name).empty()) Throw(E_INVALIDARG);
        _props[_name] = View(_value);
    });
}

HRESULT GlobalProps::PropsGet(BSTR _name, BSTR* _value) noexcept {
    return AnswerWithProps(RuntimeCall::PropsGet,
                           [&](const Props& _props) { return Read(_props, View(_name), &Required(_value)); });
}

HRESULT GlobalProps::PropsGetCount(BSTR _node, int* _count) noexcept {
    return AnswerWithProps(RuntimeCall::PropsGetCount, [&](const Props& _props) {
        Required(_count) = static_cast<int>(Below(_props, View(_node)).size());
    });
}

HRESULT GlobalProps::PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept {
    return AnswerWithProps(RuntimeCall::PropsGetByIndex, [&](const Props& _props) {
        const Props below = Below(_props, View(_node));
        if (_index < 0 || _index >= std::ssize(below)) Throw(kBadIndex);
        const auto entry = std::next(below.begin(), _index);
        CopyOut(entry->first, _name);
        CopyOut(entry->second, _value);
        if (_isNode) *_isNode = FALSE;
    });
}

HRESULT GlobalProps::PropsRemove(BSTR _name) noexcept {
    return AnswerWithProps(RuntimeCall::PropsRemove, [&](Props& _props) {
        return _props.erase(std::wstring(View(_name))) > 0 ? S_OK : E_INVALIDARG;
    });
}

HRESULT GlobalProps::PropsInfoGet(BSTR, int, BSTR*) noexcept {
    return Answer(RuntimeCall::PropsInfoGet, [] { return kNotFound; });
}

HRESULT GlobalProps::PropsOptionGetCount(BSTR, int* _count) noexcept {
    return Answer(RuntimeCall::PropsOptionGetCount, [&] { Required(_count) = 0; });
}

HRESULT GlobalProps::PropsOptionGetByIndex(BSTR, int, BSTR*, BSTR*) noexcept {
    return Answer(RuntimeCall::PropsOptionGetByIndex, [] { return kBadIndex; });
}

HRESULT GlobalProps::PropsOptionSet(BSTR, int) noexcept {
    return Answer(RuntimeCall::PropsOptionSet, [] { return kBadIndex; });
}

HRESULT GlobalProps::PropsOptionGet(BSTR _name, int* _index, BSTR* _option, BSTR*) noexcept {
    return AnswerWithProps(RuntimeCall::PropsOptionGet, [&](const Props& _props) {
        if (_index) *_index = kNoIndex;
        return Read(_props, View(_name), _option);
    });
}

HRESULT OlderProps::PropsSet(BSTR _name, BSTR _value) noexcept {
    return Answer(RuntimeCall::IMPropsAny, [&] { return m_props.PropsSet(_name, _value); });
}

HRESULT OlderProps::PropsGet(BSTR _name, BSTR* _value) noexcept {
    return Answer(RuntimeCall::IMPropsAny, [&] { return m_props.PropsGet(_name, _value); });
}

HRESULT OlderProps::PropsGetCount(BSTR _node, int* _count) noexcept {
    return Answer(RuntimeCall::IMPropsAny, [&] { return m_props.PropsGetCount(_node, _count); });
}

HRESULT OlderProps::PropsGetByIndex(BSTR _node, int _index, BSTR* _name, BSTR* _value, BOOL* _isNode) noexcept {
    return Answer(RuntimeCall::IMPropsAny,
                  [&] { return m_props.PropsGetByIndex(_node, _index, _name, _value, _isNode); });
}

HRESULT OlderProps::PropsRemove(BSTR _name) noexcept {
    return Answer(RuntimeCall::IMPropsAny, [&] { return m_props.PropsRemove(_name); });
}

}  // namespace kx::sim
