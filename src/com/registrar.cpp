#include "com/registrar.h"

#include <algorithm>

#include "com/error.h"
#include "com/registry_script.h"

namespace kx {
namespace {

void Check(LSTATUS _status) {
    ThrowIfFailed(HRESULT_FROM_WIN32(_status));
}

// What is not there needs no removing.
void CheckRemoval(LSTATUS _status) {
    if (_status != ERROR_FILE_NOT_FOUND && _status != ERROR_PATH_NOT_FOUND) Check(_status);
}

// A key by its path, so that no key is opened for more than one call and only those that change need write access.
class KeyPath {
public:
    KeyPath(HKEY _root, std::wstring _path) : m_root(_root), m_path(std::move(_path)) {}

    KeyPath Below(const std::wstring& _name) const { return {m_root, m_path.empty() ? _name : m_path + L'\\' + _name}; }

    void Create() const {
        OpenKey key;
        Check(RegCreateKeyExW(m_root, m_path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key.handle, nullptr));
    }

    void Set(const ScriptKey::Value& _value) const {
        const auto bytes = static_cast<DWORD>((_value.text.size() + 1) * sizeof(wchar_t));
        Check(RegSetKeyValueW(m_root, m_path.c_str(), _value.name.c_str(), REG_SZ, _value.text.c_str(), bytes));
    }

    void DeleteTree() const { CheckRemoval(RegDeleteTreeW(m_root, m_path.c_str())); }

    bool HasSubkeys() const {
        OpenKey key;
        DWORD count = 0;
        if (RegOpenKeyExW(m_root, m_path.c_str(), 0, KEY_READ, &key.handle) != ERROR_SUCCESS) return false;
        Check(RegQueryInfoKeyW(key.handle, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr));
        return count != 0;
    }

private:
    struct OpenKey {
        ~OpenKey() {
            if (handle) RegCloseKey(handle);
        }
        HKEY handle = nullptr;
    };

    HKEY m_root;
    std::wstring m_path;
};

void Register(const ScriptKey& _key, const KeyPath& _parent) {
    const KeyPath path = _parent.Below(_key.name);
    if (_key.removal == ScriptKey::Removal::Forced) path.DeleteTree();
    path.Create();
    for (const ScriptKey::Value& value : _key.values) path.Set(value);
    for (const ScriptKey& subkey : _key.subkeys) Register(subkey, path);
}

void Unregister(const ScriptKey& _key, const KeyPath& _parent) {
    const KeyPath path = _parent.Below(_key.name);
    for (const ScriptKey& subkey : _key.subkeys) Unregister(subkey, path);
    if (_key.removal == ScriptKey::Removal::Never) return;
    if (_key.removal == ScriptKey::Removal::Forced || !path.HasSubkeys()) path.DeleteTree();
}

}  // namespace

void Registrar::AddReplacement(std::wstring _name, std::wstring _text) {
    m_replacements.emplace_back(std::move(_name), std::move(_text));
}

void Registrar::Run(std::wstring_view _script, Registration _action) const {
    const std::vector<ScriptKey> roots = ParseRegistryScript(_script, m_replacements);
    if (!std::ranges::all_of(roots, [](const ScriptKey& _root) { return _root.name == L"HKCR"; })) {
        Throw(DISP_E_EXCEPTION);
    }
    const KeyPath classes = m_scope == RegistrationScope::User ? KeyPath(HKEY_CURRENT_USER, L"Software\\Classes")
                                                               : KeyPath(HKEY_CLASSES_ROOT, {});
    for (const ScriptKey& root : roots) {
        for (const ScriptKey& key : root.subkeys) {
            _action == Registration::Register ? Register(key, classes) : Unregister(key, classes);
        }
    }
}

void Registrar::RunResource(HMODULE _module, UINT _id, Registration _action) const {
    HRSRC resource = FindResourceW(_module, MAKEINTRESOURCEW(_id), L"REGISTRY");
    const auto* text = resource ? static_cast<const char*>(LockResource(LoadResource(_module, resource))) : nullptr;
    if (!text) Throw(LastErrorResult());
    Run(std::wstring(text, text + SizeofResource(_module, resource)), _action);
}

}  // namespace kx
