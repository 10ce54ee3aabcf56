// CComBSTR owns a BSTR. Texts are BSTRs only where they cross an interface; a failed allocation throws.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "com/windows.h"

namespace kx {

// A caller's text up to its first zero; null is the empty text. The length prefix is not trusted, since hosts
// pass plain wide literals for BSTRs.
inline std::wstring_view View(const wchar_t* _text) noexcept {
    return _text ? _text : L"";
}

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    explicit CComBSTR(std::wstring_view _text);
    // Null stays null.
    explicit CComBSTR(const wchar_t* _text) : CComBSTR(_text ? CComBSTR(std::wstring_view(_text)) : CComBSTR()) {}
    CComBSTR(const CComBSTR& _other) : CComBSTR(_other.m_text ? CComBSTR(_other.View()) : CComBSTR()) {}
    CComBSTR(CComBSTR&& _other) noexcept : m_text(_other.Detach()) {}
    ~CComBSTR() { SysFreeString(m_text); }

    CComBSTR& operator=(CComBSTR _other) noexcept {
        std::swap(m_text, _other.m_text);
        return *this;
    }

    BSTR Get() const noexcept { return m_text; }
    std::wstring_view View() const noexcept { return {m_text ? m_text : L"", SysStringLen(m_text)}; }
    std::wstring Str() const { return std::wstring(View()); }
    bool IsEmpty() const noexcept { return View().empty(); }
    bool operator==(const CComBSTR& _other) const noexcept { return View() == _other.View(); }

    [[nodiscard]] BSTR Detach() noexcept { return std::exchange(m_text, nullptr); }

    // Frees the text and gives the holder's address, for an out parameter.
    BSTR* Put() noexcept {
        SysFreeString(Detach());
        return &m_text;
    }

private:
    BSTR m_text = nullptr;
};

// Gives a caller a copy of `_text`, when the caller asked for it with an out pointer.
inline void CopyOut(std::wstring_view _text, BSTR* _out) {
    if (_out) *_out = CComBSTR(_text).Detach();
}

}  // namespace kx
