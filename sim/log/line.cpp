/*
 * Builds the text of a log line by walking its layout from left to right. At each position a table
 * of placeholders is tried: a match calls that entry's function on the line, and otherwise one
 * character is copied. Thread and time are read during this walk, so LayOut has to run on the
 * thread that logs.
 */
#include "line.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "com/windows.h"

namespace kx::qnlog {
namespace {

std::wstring Time(const Line& /*_line*/) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return Format(L"%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond, now.wMilliseconds);
}

std::wstring Level(const Line& _line) {
    constexpr std::array kNames{L"TRACE", L"DEBUG", L"INFO", L"WARNING", L"ERROR", L"CRITICAL"};
    // Levels start at 0 for TRACE, and one past the end counts as the last: level 9 becomes index
    // 5, CRITICAL.
    return kNames.at(std::min<size_t>(_line.level, kNames.size() - 1));
}

std::wstring ShortFileName(const Line& _line) {
    const std::wstring path = Format(L"%hs", _line.file);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    return path.substr(path.find_last_of(L"/\\") + 1);
}

struct Placeholder {
    std::wstring_view name;
    std::wstring (*text)(const Line&);
};

constexpr std::array<Placeholder, 8> kPlaceholders{{
    {L"%tm", Time},
    {L"%mn", [](const Line& _line) { return std::wstring(_line.module); }},
    {L"%ti", [](const Line&) { return std::to_wstring(GetCurrentThreadId()); }},
    {L"%lv", Level},
    {L"%fs", ShortFileName},
    {L"%fl", [](const Line& _line) { return std::to_wstring(_line.number); }},
    {L"%fn", [](const Line& _line) { return Format(L"%hs", _line.function); }},
    {L"%ms", [](const Line& _line) { return _line.message; }},
}};

}  // namespace

std::wstring LayOut(std::wstring_view _layout, const Line& _line) {
    std::wstring text;
    while (!_layout.empty()) {
        const auto* found = std::ranges::find_if(
            kPlaceholders, [&](const Placeholder& _candidate) { return _layout.starts_with(_candidate.name); });
        if (found != kPlaceholders.end()) {
            // Inserted text is not searched again, so a message that contains "%tm" stays as it
            // is.
            text += found->text(_line);
            _layout.remove_prefix(found->name.size());
        } else {
            // An unknown placeholder such as "%xx" also comes through here, character by
            // character.
            text += _layout.front();
            _layout.remove_prefix(1);
        }
    }
    return text;
}

}  // namespace kx::qnlog
