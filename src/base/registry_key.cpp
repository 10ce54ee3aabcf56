#include "base/registry_key.h"

#include <array>
#include <cwchar>

namespace kx {

RegistryKey RegistryKey::Open(HKEY _parent, const wchar_t* _path, REGSAM _access) noexcept {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(_parent, _path, 0, _access, &key);
    return {status, key};
}

RegistryKey RegistryKey::Create(HKEY _parent, const wchar_t* _path, REGSAM _access) noexcept {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(_parent, _path, 0, nullptr, 0, _access, nullptr, &key, nullptr);
    return {status, key};
}

std::optional<std::wstring> RegistryKey::ReadText(const wchar_t* _name, DWORD _types) const {
    std::wstring text;
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    LSTATUS status = ERROR_MORE_DATA;
    // A loop, because the value may grow between two reads.
    while (status == ERROR_MORE_DATA) {
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegGetValueW(Get(), nullptr, _name, _types | RRF_NOEXPAND, nullptr, text.data(), &bytes);
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::optional<DWORD> RegistryKey::ReadDword(const wchar_t* _name) const noexcept {
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (RegGetValueW(Get(), nullptr, _name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const {
    constexpr DWORD kLongestKeyName = 255;
    std::array<wchar_t, kLongestKeyName + 1> name{};
    std::vector<std::wstring> names;
    while (RegEnumKeyW(Get(), static_cast<DWORD>(names.size()), name.data(), kLongestKeyName + 1) == ERROR_SUCCESS) {
        names.emplace_back(name.data());
    }
    return names;
}

}  // namespace kx
