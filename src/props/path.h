// Paths: parts joined by "::", each "name", "name[n]" (the n-th child of that name) or "name[text]" (the child whose
// "id" attribute is the text). Parsing copies nothing; a parser belongs to one thread.
#pragma once

#include <string_view>

namespace kx::XMLParse {

// One part of a path. It points into the path's text.
struct PathItem {
    std::wstring_view name;
    int index = 0;
    std::wstring_view selector;
};

// Hands out the parts of a path in order, empty ones too. An empty path has one empty part.
class PathParser {
public:
    explicit PathParser(std::wstring_view _path) noexcept : m_rest(_path) {}

    [[nodiscard]] bool AtEnd() const noexcept { return m_atEnd; }
    PathItem Next() noexcept;

private:
    std::wstring_view m_rest;
    bool m_atEnd = false;
};

[[nodiscard]] size_t CountPathItems(std::wstring_view _path) noexcept;

}  // namespace kx::XMLParse
