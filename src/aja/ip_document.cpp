#include "aja/ip_document.h"

#include <nlohmann/json.hpp>

#include "aja/ip_sections.h"
#include "base/handle.h"
#include "base/path.h"
#include "base/text.h"
#include "log/log.h"
#include "props/helpers.h"

namespace kx {
namespace {

using Json = nlohmann::json;

constexpr std::wstring_view kTextProperty = L"aja.ip_config.string";

// Far beyond any real document. Writing one back as text takes stack for each level.
constexpr int kDeepest = 64;
constexpr LONGLONG kLargestFile = 16 << 20;

// A document that merely mentions a URL is no path.
bool IsPath(std::wstring_view _value) {
    return Path_IsAbsolute(_value) && !Trim(_value).starts_with(L'{');
}

// A file that is too large, or cannot be read to its end, reads as empty and so as no valid document.
std::optional<std::string> ReadWholeFile(const std::wstring& _path) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const CSmartHandle file(CreateFileW(_path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart == 0 || size.QuadPart > kLargestFile) return "";
    std::string text(size.LowPart, '\0');
    DWORD read = 0;
    return ReadFile(file.Get(), text.data(), size.LowPart, &read, nullptr) && read == size.LowPart ? text : "";
}

bool IsTooDeep(std::string_view _text) {
    int depth = 0;
    bool quoted = false;
    for (size_t index = 0; index < _text.size() && depth <= kDeepest; ++index) {
        const char character = _text[index];
        if (character == '\\') ++index;
        if (character == '"') quoted = !quoted;
        if (!quoted && (character == '[' || character == '{')) ++depth;
        if (!quoted && (character == ']' || character == '}')) --depth;
    }
    return depth > kDeepest;
}

}  // namespace

IpDocument Json2110_LoadConfig(std::wstring_view _value, XMLParse::XMLNodeImpl& _root, Direction _direction) {
    const bool isPath = IsPath(_value);
    const std::optional<std::string> text = isPath ? ReadWholeFile(std::wstring(_value)) : Narrow(_value);
    if (!text) return {};

    const Json document = IsTooDeep(*text) ? Json(Json::value_t::discarded) : Json::parse(*text, nullptr, false);
    if (document.is_discarded()) {
        KX_LOG(kLogError, isPath ? L"JSON is not valid" : L"json::accept() - JSON is not valid");
        SetIPConfigStateNotValid(_root);
        _root.RemoveAttribute(kTextProperty);
        return {};
    }
    SetIPConfigStateValid(_root);
    _root.SetAttribute(kTextProperty, Widen(document.dump(1, ' ', false, Json::error_handler_t::replace)));
    if (document.is_null()) return {IpDocument::Outcome::Null};
    return {IpDocument::Outcome::Read, Json2110_ReadSections(document, _direction)};
}

}  // namespace kx
