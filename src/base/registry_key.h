// An open registry key, closed with its owner. A key that could not be opened reads as an empty one. Any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "com/windows.h"

namespace kx {

class RegistryKey {
public:
    static RegistryKey Open(HKEY _parent, const wchar_t* _path, REGSAM _access = KEY_READ) noexcept;
    static RegistryKey Create(HKEY _parent, const wchar_t* _path, REGSAM _access = KEY_ALL_ACCESS) noexcept;

    explicit operator bool() const noexcept { return m_key != nullptr; }
    HKEY Get() const noexcept { return m_key.get(); }

    // Why the key is not open, or S_OK.
    HRESULT Result() const noexcept { return HRESULT_FROM_WIN32(m_status); }

    // A value of one of the given RRF_RT_ types, unexpanded; of a list, its first text. A null name is the key's
    // default value.
    std::optional<std::wstring> ReadText(const wchar_t* _name, DWORD _types = RRF_RT_REG_SZ) const;
    std::optional<DWORD> ReadDword(const wchar_t* _name) const noexcept;

    std::vector<std::wstring> SubkeyNames() const;

private:
    struct Closer {
        void operator()(HKEY _key) const noexcept { RegCloseKey(_key); }
    };

    RegistryKey(LSTATUS _status, HKEY _key) noexcept
        : m_key(_status == ERROR_SUCCESS ? _key : nullptr), m_status(_status) {}

    std::unique_ptr<std::remove_pointer_t<HKEY>, Closer> m_key;
    LSTATUS m_status;
};

}  // namespace kx
