/*
 * Turns a client's options text into Options by searching the whole text once for each key, so the
 * options may come in any order. An option that is absent and one that is empty look the same
 * here, and both get the default.
 */
#include "options.h"

#include <algorithm>
#include <cwchar>

#include "base/path.h"

namespace kx::qnlog {
namespace {

// A value runs to its closing quote or, without quotes, to the next option.
std::wstring Value(std::wstring_view _text, std::wstring_view _name) {
    const std::wstring key = L"/P7." + std::wstring(_name) + L'=';
    const size_t start = _text.find(key);
    if (start == std::wstring_view::npos) return {};
    const std::wstring_view rest = _text.substr(start + key.size());
    // The closing quote's index less 1 is the length: "ab" in quotes closes at index 3 and gives 2
    // characters.
    if (rest.starts_with(L'"')) return std::wstring(rest.substr(1, rest.find(L'"', 1) - 1));
    return std::wstring(rest.substr(0, rest.find(L" /P7.")));
}

int64_t Count(const std::wstring& _text) {
    // Reading stops at the first character that is no digit, so "100mb" gives 100; negative
    // numbers and plain words give 0.
    return std::max(0L, std::wcstol(_text.c_str(), nullptr, 10));
}

}  // namespace

Options Options::Parse(std::wstring_view _text) {
    constexpr int64_t kMegabyte = 1 << 20;
    const std::wstring folder = Value(_text, L"Dir");
    const std::wstring layout = Value(_text, L"Format");
    const std::wstring roll = Value(_text, L"Roll");
    // A roll of "100mb" becomes 100 * 1048576 = 104857600 bytes, while a value without that ending
    // gives 0.
    return {
        .folder = folder.empty() ? std::filesystem::path(Path_OfModule(nullptr)).parent_path() / L"P7logs"
                                 : std::filesystem::path(folder),
        .fileName = Value(_text, L"FileName"),
        .layout = layout.empty() ? L"%ms" : layout,
        .verbosity = Count(Value(_text, L"Trc.Verb")),
        .rollBytes = roll.ends_with(L"mb") ? Count(roll) * kMegabyte : 0,
        .maxFiles = Count(Value(_text, L"Files")),
    };
}

}  // namespace kx::qnlog
