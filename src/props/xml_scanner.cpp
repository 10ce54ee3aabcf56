#include "props/xml_scanner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "props/blanks.h"

namespace kx::XMLParse {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;
constexpr std::wstring_view kCommentEnd = L"-->";
constexpr std::wstring_view kSectionEnd = L"]]>";

bool EndsName(wchar_t _character) noexcept {
    return IsBlank(_character) || std::wstring_view(L",/;<=>\\").find(_character) != kNowhere;
}

// The length of the comment or instruction that the markup starts with; kNowhere when it never ends.
size_t CommentLength(std::wstring_view _markup) {
    const bool instruction = _markup.starts_with(L"<?");
    const size_t end = instruction ? FindUnquoted(_markup, L'>') : _markup.find(kCommentEnd);
    return end == kNowhere ? kNowhere : end + (instruction ? 1 : kCommentEnd.size());
}

// The text starts at the section's first word, whose last '[' ends the marker. Gives what follows the section.
std::wstring_view ReadSection(std::wstring_view _text, std::wstring_view _word, Tag& _tag) {
    const size_t start = _word.rfind(L'[') + 1;
    _tag.kind = TagKind::Section;
    _tag.name = _word.substr(0, start);
    _text.remove_prefix(start);
    const size_t end = _text.find(kSectionEnd);
    const size_t length = end == kNowhere ? _text.size() : end + kSectionEnd.size();
    _tag.content = _text.substr(0, length - std::min(length, kSectionEnd.size()));
    return _text.substr(length);
}

void ReadElement(std::wstring_view _name, bool _closing, std::wstring_view _attributes, Tag& _tag) {
    _tag.name = _name;
    if (_name.empty()) {
        _tag.kind = TagKind::Nameless;
    } else if (EqualsNoCase(_name, L"br") || EqualsNoCase(_name, L"tab")) {
        _tag.kind = TagKind::Empty;
    } else if (_closing) {
        _tag.kind = TagKind::Closing;
    } else {
        _tag.content = SkipBlanksBack(_attributes);
        _tag.kind = _tag.content.ends_with(L'/') ? TagKind::Empty : TagKind::Opening;
        _tag.content.remove_suffix(_tag.kind == TagKind::Empty ? 1 : 0);
    }
}

// The markup starts at a tag's '<'. Gives what follows the tag.
std::wstring_view ReadTag(std::wstring_view _markup, Tag& _tag) {
    std::wstring_view atName = SkipBlanks(_markup.substr(1));
    const bool closing = atName.starts_with(L'/');
    if (closing) atName = SkipBlanks(atName.substr(1));
    std::wstring_view afterName = atName;
    const std::wstring_view name = TakeUntil(afterName, EndsName);
    // Sections come first: a quote in one means nothing, and looking for its partner could cross the whole text.
    if (name.starts_with(L"![")) return ReadSection(atName, name, _tag);
    // A tag that is never closed takes the rest of the text, with the last character standing for its '>'.
    const size_t last = std::min(FindUnquoted(_markup, L'>'), _markup.size() - 1);
    const size_t nameEnd = std::min(_markup.size() - afterName.size(), last);
    ReadElement(name, closing, _markup.substr(nameEnd, last - nameEnd), _tag);
    return _markup.substr(last + 1);
}

// A reference is known by its first letters alone.
struct Reference {
    std::wstring_view start;
    size_t length;
    wchar_t character;
    bool givesNothing = false;
};

constexpr Reference kReferences[] = {
    {L"&l", 4, L'<'},  {L"&g", 4, L'>'},    {L"&am", 5, L'&'},   {L"&ap", 6, L'\''},
    {L"&nb", 6, L' '}, {L"&co", 6, 0x00A9}, {L"&re", 5, 0x00AE}, {L"&qu", 6, L'"'},
};

constexpr std::wstring_view kByNumber = L"&#";

// The text starts at "&#". The character after the number is taken for its ';'. Without digits it stands for nothing.
Reference ReadNumericReference(std::wstring_view _text) {
    const bool hexadecimal = _text.starts_with(L"&#x");
    const std::wstring_view digits = _text.substr(hexadecimal ? 3 : 2);
    const auto [number, rest] = ParseInt64(digits, hexadecimal ? 16 : 0);
    const size_t length = _text.size() - rest.size() + 1;
    return {kByNumber, length, static_cast<wchar_t>(number), rest.size() == digits.size()};
}

std::optional<Reference> ReadReference(std::wstring_view _text) {
    if (_text.starts_with(kByNumber)) return ReadNumericReference(_text);
    for (const Reference& reference : kReferences) {
        if (_text.starts_with(reference.start)) return reference;
    }
    return std::nullopt;
}

}  // namespace

Tag FindTag(std::wstring_view& _text) {
    Tag tag;
    const size_t open = std::min(_text.find(L'<'), _text.size());
    const std::wstring_view markup = _text.substr(open);
    tag.textBefore = _text.substr(0, open);
    if (markup.empty()) {
        _text = {};
    } else if (!markup.starts_with(L"<?") && !markup.starts_with(L"<!--")) {
        _text = ReadTag(markup, tag);
        tag.markup = markup.substr(0, markup.size() - _text.size());
    } else if (const size_t length = CommentLength(markup); length != kNowhere) {
        tag.kind = TagKind::Comment;
        _text = markup.substr(length);
    } else {
        tag.textBefore = std::exchange(_text, {});
    }
    return tag;
}

std::wstring DecodeText(std::wstring_view _text) {
    // Most runs hold neither a reference nor layout, and are taken as they stand.
    if (_text.find_first_of(L"&\t\n\r") == kNowhere) {
        return SkipBlanks(_text).empty() ? std::wstring() : std::wstring(_text);
    }
    std::wstring source(_text);
    std::ranges::replace_if(
        source, [](wchar_t _character) { return _character == L'\t' || _character == L'\n' || _character == L'\r'; },
        L' ');

    std::wstring decoded;
    decoded.reserve(source.size());
    bool keepBlank = false;
    for (std::wstring_view rest = source; !rest.empty();) {
        size_t length = 1;
        if (rest.front() != L'&') {
            decoded += rest.front();
        } else if (const std::optional<Reference> reference = ReadReference(rest)) {
            // A character by number may be any, U+0000 too, and is meant even when it is blank.
            if (!reference->givesNothing) decoded += reference->character;
            keepBlank =
                keepBlank || reference->start == L"&nb" || (reference->start == kByNumber && !reference->givesNothing);
            length = std::min(reference->length, rest.size());
        }
        rest.remove_prefix(length);
    }
    return keepBlank || !SkipBlanks(decoded).empty() ? decoded : std::wstring();
}

std::wstring DecodeValue(std::wstring_view _value) {
    std::wstring decoded;
    for (size_t at = 0; at < _value.size();) {
        const std::wstring_view rest = _value.substr(at);
        const bool hexadecimal = rest.starts_with(L"&#x");
        const std::wstring_view digits = rest.substr(rest.starts_with(kByNumber) ? (hexadecimal ? 3 : 2) : rest.size());
        const bool startsWithDigit = !digits.empty() && HexDigitValue(digits.front()) >= 0 &&
                                     (hexadecimal || HexDigitValue(digits.front()) < 10);
        const auto [number, after] = ParseUInt64(digits, hexadecimal ? 16 : 10);
        if (startsWithDigit && after.starts_with(L';') && number <= 0xFFFF) {
            decoded += static_cast<wchar_t>(number);
            at = _value.size() - after.size() + 1;
        } else {
            decoded += rest.front();
            ++at;
        }
    }
    return decoded;
}

}  // namespace kx::XMLParse
