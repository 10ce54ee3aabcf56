// Cuts XML text into tags and the runs of text between them. It refuses nothing, and takes time in proportion to the
// text. A scanner belongs to one thread.
#pragma once

#include <string>
#include <string_view>

namespace kx::XMLParse {

enum class TagKind {
    End,       // nothing but text was left
    Comment,   // also an instruction, "<?...>"
    Nameless,  // "<>" and the like
    Opening,
    Empty,
    Closing,
    Section,  // "<![CDATA[...]]>"
};

struct Tag {
    TagKind kind = TagKind::End;
    std::wstring_view textBefore;
    std::wstring_view name;     // in the text's own case; for a section, its marker
    std::wstring_view content;  // the attribute list, or a section's text
    std::wstring_view markup;   // the whole tag, from its '<'
};

// Cuts the next tag, and the text before it, off the front of the text.
[[nodiscard]] Tag FindTag(std::wstring_view& _text);

// Resolves references and turns tabs and line breaks into blanks. Text that is blank gives the empty text, unless a
// reference gave some of it.
[[nodiscard]] std::wstring DecodeText(std::wstring_view _text);

// Resolves the references by number ("&#9;", "&#x9;") in an attribute's value and leaves all else as it stands.
[[nodiscard]] std::wstring DecodeValue(std::wstring_view _value);

}  // namespace kx::XMLParse
