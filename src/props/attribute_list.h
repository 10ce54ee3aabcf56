// Attributes as one text: name='value' pairs with blanks between them. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx::XMLParse {

// A pair of a list. It points into the list's text.
struct AttributePair {
    std::wstring_view name;
    std::wstring_view value;
};

// Words that are not followed by '=' and a value are dropped.
[[nodiscard]] std::vector<AttributePair> ParseAttributeList(std::wstring_view _text);

// The list has no escapes, so a value that holds both kinds of quote has its double quotes turned into single ones.
[[nodiscard]] std::wstring QuoteValue(std::wstring_view _value);

}  // namespace kx::XMLParse
