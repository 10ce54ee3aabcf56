// While one lives, this process sees an empty key of its own in place of a predefined one, so tests that run side by
// side do not see each other's settings. They nest: an inner one for the same root shares the outer one's key.
// Make and destroy them on the test's own thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace kx::test {

class PrivateRegistry {
public:
    explicit PrivateRegistry(HKEY _root = HKEY_CURRENT_USER);

    // These make the key when it is missing. A null name is the key's default value.
    void Set(const wchar_t* _key, const wchar_t* _name, const std::wstring& _text) const;
    void SetDword(const wchar_t* _key, const wchar_t* _name, DWORD _number) const;
    void SetRaw(const wchar_t* _key, const wchar_t* _name, DWORD _type, const void* _data, size_t _bytes) const;

private:
    class Override;

    HKEY m_root;
    std::shared_ptr<Override> m_override;
};

}  // namespace kx::test
