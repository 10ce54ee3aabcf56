/*
 * Leads a predefined registry root of this process to a fresh key under Software\KXTests, and
 * writes a test's values through that root. Objects for the same root share one override; the
 * static map holds it only weakly, so the last owner to go restores the root and deletes the key.
 * Both typed setters pass through SetRaw, which throws on failure.
 */
#include "support/private_registry.h"

#include <map>
#include <system_error>

namespace kx::test {
namespace {

void Require(LSTATUS _status, const char* _what) {
    if (_status != ERROR_SUCCESS) throw std::system_error(_status, std::system_category(), _what);
}

}  // namespace

class PrivateRegistry::Override {
public:
    explicit Override(HKEY _root) : m_root(_root) {
        static int count = 0;
        m_name = std::to_wstring(GetCurrentProcessId()) + L'.' + std::to_wstring(++count);
        // Opened before the override: for HKEY_CURRENT_USER the same path would afterwards lead
        // into the private key. The destructor deletes through this handle too. In process 1234
        // the second override is named "1234.2".
        Require(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\KXTests", &m_parent), "open the tests' key");
        // A process that had the same identifier may have crashed and left its key.
        RegDeleteTreeW(m_parent, m_name.c_str());
        Require(RegCreateKeyW(m_parent, m_name.c_str(), &m_key), "make a private key");
        Require(RegOverridePredefKey(m_root, m_key), "override a predefined key");
    }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

    ~Override() {
        RegOverridePredefKey(m_root, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(m_parent, m_name.c_str());
        RegCloseKey(m_parent);
    }

private:
    HKEY m_root;
    HKEY m_parent = nullptr;
    HKEY m_key = nullptr;
    std::wstring m_name;
};

PrivateRegistry::PrivateRegistry(HKEY _root) : m_root(_root) {
    static std::map<HKEY, std::weak_ptr<Override>> overrides;
    // A root seen for the first time gets an empty entry, and locking that or an expired one gives
    // null.
    m_override = overrides[_root].lock();
    if (!m_override) {
        m_override = std::make_shared<Override>(_root);
        overrides[_root] = m_override;
    }
}

void PrivateRegistry::Set(const wchar_t* _key, const wchar_t* _name, const std::wstring& _text) const {
    // The size is in bytes and includes the terminator: "on" takes (2 + 1) * 2 = 6.
    SetRaw(_key, _name, REG_SZ, _text.c_str(), (_text.size() + 1) * sizeof(wchar_t));
}

void PrivateRegistry::SetDword(const wchar_t* _key, const wchar_t* _name, DWORD _number) const {
    SetRaw(_key, _name, REG_DWORD, &_number, sizeof(_number));
}

void PrivateRegistry::SetRaw(const wchar_t* _key, const wchar_t* _name, DWORD _type, const void* _data,
                             size_t _bytes) const {
    Require(RegSetKeyValueW(m_root, _key, _name, _type, _data, static_cast<DWORD>(_bytes)), "set a value");
}

}  // namespace kx::test
