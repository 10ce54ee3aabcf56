#include "props/saved_settings.h"

#include <array>
#include <climits>
#include <cstring>

#include "base/format.h"
#include "base/numbers.h"
#include "base/registry_key.h"
#include "com/bstr.h"
#include "props/attribute_list.h"
#include "props/helpers.h"
#include "runtime/factory.h"

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;

constexpr DWORD kNameCapacity = 520;

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

RegistryValue ReadValue(const RegistryKey& _key, const wchar_t* _name) {
    RegistryValue value;
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    LSTATUS status = ERROR_MORE_DATA;
    // A loop, because the value may grow between two reads.
    while (status == ERROR_MORE_DATA) {
        value.data.resize(bytes);
        status = RegQueryValueExW(_key.Get(), _name, nullptr, &value.type, value.data.data(), &bytes);
    }
    if (status != ERROR_SUCCESS) return {};
    value.data.resize(bytes);
    return value;
}

template <class Number>
std::optional<std::wstring> NumberToText(std::span<const BYTE> _data) {
    Number number = 0;
    if (_data.size() != sizeof(number)) return std::nullopt;
    std::memcpy(&number, _data.data(), sizeof(number));
    return std::to_wstring(number);
}

// The registry does not see to it that a string has its terminator.
std::optional<std::wstring> StringToText(std::span<const BYTE> _data) {
    if (_data.empty()) return std::wstring();
    if (_data.size() % sizeof(wchar_t) != 0) return std::nullopt;
    std::wstring text(_data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), _data.data(), _data.size());
    if (text.back() != L'\0') return std::nullopt;
    return text.substr(0, text.find(L'\0'));
}

std::optional<std::wstring> ToText(const RegistryValue& _value) {
    switch (_value.type) {
    case REG_DWORD: return NumberToText<int32_t>(_value.data);
    case REG_QWORD: return NumberToText<int64_t>(_value.data);
    case REG_SZ:
    case REG_EXPAND_SZ: return StringToText(_value.data);
    default: return std::nullopt;
    }
}

void ReadValues(const RegistryKey& _key, XMLNodeImpl& _root) {
    std::array<wchar_t, kNameCapacity> name{};
    for (DWORD index = 0;; ++index) {
        DWORD length = kNameCapacity;
        const LSTATUS status =
            RegEnumValueW(_key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        const bool nameTooLong = status == ERROR_MORE_DATA;
        if (status != ERROR_SUCCESS && !nameTooLong) return;
        if (nameTooLong || length == 0) continue;
        if (const auto text = ToText(ReadValue(_key, name.data()))) _root.SetAttributeByPath(name.data(), *text);
    }
}

HRESULT WriteValue(const RegistryKey& _key, const std::wstring& _name, DWORD _type, const void* _data, size_t _bytes) {
    const LSTATUS status = RegSetValueExW(_key.Get(), _name.c_str(), 0, _type, static_cast<const BYTE*>(_data),
                                          static_cast<DWORD>(_bytes));
    return HRESULT_FROM_WIN32(status);
}

HRESULT WriteText(const RegistryKey& _key, const std::wstring& _name, const std::wstring& _text) {
    return WriteValue(_key, _name, REG_SZ, _text.c_str(), (_text.size() + 1) * sizeof(wchar_t));
}

// A text is stored as a number only when it is exactly that number's usual form, and the number is not negative.
HRESULT WriteAttribute(const RegistryKey& _key, const XMLParse::NamedText& _attribute) {
    const auto& [name, text] = _attribute;
    const int64_t number = ParseInt64(text, 0).value;
    if (number >= 0 && number <= INT_MAX && text == std::to_wstring(number)) {
        const auto narrow = static_cast<DWORD>(number);
        return WriteValue(_key, name, REG_DWORD, &narrow, sizeof(narrow));
    }
    if (number >= 0 && text == Format(L"0x%016I64X", number)) {
        return WriteValue(_key, name, REG_QWORD, &number, sizeof(number));
    }
    return WriteText(_key, name, text);
}

// Stored settings are applied one by one: a name that the tree refuses costs only its own setting.
template <class Store>
void ApplyEach(std::wstring_view _stored, Store _store) {
    for (const auto& [name, value] : XMLParse::ParseAttributeList(_stored)) _store(name, value);
}

// The root's attributes, and the pairs of the stored text that are not among them: those that name attributes further
// down, and those that the tree refused. The service gives them to every object that comes later, so they are handed
// back as they were stored.
std::wstring TextToStore(XMLNodeImpl& _root, std::wstring_view _stored) {
    std::wstring text = _root.GetAttributesText();
    ApplyEach(_stored, [&](std::wstring_view _name, std::wstring_view _value) {
        if (XMLParse::CountPathItems(_name) > 1 || !_root.HasAttribute(_name)) {
            text.append(L" ").append(_name).append(L"=").append(XMLParse::QuoteValue(_value));
        }
    });
    return text;
}

}  // namespace

void LoadFromRegistry(XMLNodeImpl& _root, const std::wstring& _key) {
    LoadFromRegistry(_root, _key, Query<IKXConfig>(KXFactory_Get()).Get());
}

void LoadFromRegistry(XMLNodeImpl& _root, const std::wstring& _key, IKXConfig* _service) {
    const CComBSTR key(_key);
    CComBSTR stored;
    const HRESULT result = _service ? _service->ConfigGet(key.Get(), stored.Put()) : E_NOINTERFACE;
    if (result != S_FALSE && result != E_NOINTERFACE) {
        // What could not be read must not be written over.
        if (SUCCEEDED(result)) {
            ApplyEach(View(stored.Get()), [&](auto _path, auto _value) { _root.SetAttributeByPath(_path, _value); });
            _service->ConfigSet(key.Get(), CComBSTR(TextToStore(_root, View(stored.Get()))).Get());
        }
        XMLParse::Debug_XML(&_root, L"[LoadFromRegistry(MConfig)]");
        return;
    }

    if (const RegistryKey saved = RegistryKey::Open(HKEY_CURRENT_USER, _key.c_str())) ReadValues(saved, _root);
    SaveToRegistry(_root, HKEY_CURRENT_USER, _key);
    // A service that does not keep the key may still override values, for this object only.
    ApplyEach(View(stored.Get()), [&](auto _name, auto _value) { _root.SetAttribute(_name, _value); });
    XMLParse::Debug_XML(&_root, L"[LoadFromRegistry]");
}

HRESULT SaveToRegistry(XMLNodeImpl& _node, HKEY _hive, const std::wstring& _key) {
    const RegistryKey key = RegistryKey::Create(_hive, _key.c_str(), KEY_READ | KEY_WRITE);
    if (!key) return key.Result();
    const std::wstring text = _node.GetText();
    HRESULT firstFailure = text.empty() ? S_OK : WriteText(key, {}, text);
    for (const XMLParse::NamedText& attribute : _node.GetAttributes()) {
        const HRESULT result = WriteAttribute(key, attribute);
        if (SUCCEEDED(firstFailure)) firstFailure = result;
    }
    return firstFailure;
}

}  // namespace kx
