#include "props/path.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"

namespace kx::XMLParse {
namespace {

constexpr size_t kMaxIndexDigits = 6;

bool EndsPart(std::wstring_view _text, size_t _at) noexcept {
    return _at >= _text.size() || (_text[_at] == L':' && _at + 1 < _text.size() && _text[_at + 1] == L':');
}

struct Bracket {
    size_t end;
    bool belongsToName;
};

// Scans from just after a '['. A ']' with more of the part after it makes the bracket an ordinary piece of the name,
// unless a ':' stands within two characters of it.
Bracket ScanBracket(std::wstring_view _text, size_t _at) noexcept {
    for (; !EndsPart(_text, _at); ++_at) {
        if (_text[_at] == L']' && !EndsPart(_text, _at + 1) && _text.substr(_at + 1, 2).find(L':') == _text.npos) {
            return {_at + 1, true};
        }
    }
    return {_at, false};
}

bool IsIndex(std::wstring_view _bracket) noexcept {
    return _bracket.find_first_not_of(L"0123456789]") == _bracket.npos &&
           _bracket.find_first_not_of(L']', kMaxIndexDigits) == _bracket.npos;
}

// Reads the part at the start of the text and gives its length.
size_t ReadItem(std::wstring_view _text, PathItem& _item) noexcept {
    size_t at = 0;
    while (!EndsPart(_text, at)) {
        if (_text[at++] != L'[') continue;
        const Bracket bracket = ScanBracket(_text, at);
        if (bracket.belongsToName) {
            at = bracket.end;
            continue;
        }
        const std::wstring_view inside = _text.substr(at, bracket.end - at);
        _item.name = _text.substr(0, at - 1);
        if (IsIndex(inside)) {
            _item.index = static_cast<int>(ParseInt64(inside, 0).value);
        } else {
            _item.selector = inside.substr(0, inside.size() - 1);
        }
        return bracket.end;
    }
    _item.name = _text.substr(0, at);
    return at;
}

}  // namespace

PathItem PathParser::Next() noexcept {
    PathItem item;
    const size_t length = ReadItem(m_rest, item);
    m_atEnd = length == m_rest.size();
    m_rest.remove_prefix(std::min(length + kPathSeparator.size(), m_rest.size()));
    return item;
}

size_t CountPathItems(std::wstring_view _path) noexcept {
    size_t count = 0;
    for (PathParser parser(_path); !parser.AtEnd(); parser.Next()) ++count;
    return count;
}

}  // namespace kx::XMLParse
