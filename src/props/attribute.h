// One attribute's value: a text, or a typed value whose text is made when somebody asks for it. Reading changes the
// attribute too, so every call needs the lock of the node that holds it.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "props/value_text.h"

namespace kx::XMLParse {

class XMLAttribute {
public:
    // T is a text (a null pointer is the empty one) or one of the types of value.h.
    template <class T>
    void Set(const T& _value) {
        if constexpr (std::convertible_to<const T&, const wchar_t*>) {
            const wchar_t* text = _value;
            SetText(text ? text : L"");
        } else if constexpr (std::convertible_to<const T&, std::wstring_view>) {
            SetText(_value);
        } else {
            m_value.emplace<Stored<T>>(_value);
            m_textValid = false;
        }
    }

    // Reading another type goes through the text, once: the attribute then has that type, and still its text.
    // An elapsed time keeps running instead.
    template <class T>
    T Get() {
        if constexpr (std::same_as<T, std::wstring>) {
            return Text();
        } else {
            if (const auto* stored = std::get_if<Stored<T>>(&m_value)) {
                return static_cast<T>(*stored);
            }
            const auto parsed = ValueFromText<Stored<T>>(Text());
            if (!std::holds_alternative<Elapsed>(m_value)) m_value.emplace<Stored<T>>(parsed);
            return static_cast<T>(parsed);
        }
    }

    const std::wstring& Text() {
        if (!m_textValid) {
            m_text = ValueToText(m_value);
            m_textValid = !std::holds_alternative<Elapsed>(m_value);
        }
        return m_text;
    }

private:
    void SetText(std::wstring_view _text) {
        m_text = _text;
        m_value = PlainText{};
        m_textValid = true;
    }

    std::wstring m_text;
    bool m_textValid = true;
    Value m_value;
};

}  // namespace kx::XMLParse
