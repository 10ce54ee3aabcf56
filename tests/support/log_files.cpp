/*
 * Points the log at a private folder through the registry, then reads the files back and parses
 * them. Each query reads all files afresh, so it sees what other threads have written since.
 * Lines, Count and WaitFor build on Text, which joins the files in sorted order.
 */
#include "support/log_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "support/wait.h"

namespace kx::test {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Nothing when the row goes on with an earlier line's message.
std::optional<LogLine> ParseFirstRow(const std::string& _row) {
    constexpr std::array<std::string_view, 6> kLevels{"TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"};
    static const std::regex kPrefix(R"(\[[-0-9 :.]+\] (.+?) \d+ ([A-Z]+) \{([^:]*):(\d+)::(.*?)\}: )");
    std::smatch match;
    // The match must begin at the row's start, so a prefix quoted inside a message opens no new
    // line. "[12:00:00] mod 7 INFO {a.cpp:12::Run}: hi" gives module "mod", level 2 and message
    // "hi".
    if (!std::regex_search(_row, match, kPrefix, std::regex_constants::match_continuous)) return std::nullopt;
    const auto level = static_cast<int>(std::ranges::find(kLevels, match.str(2)) - kLevels.begin());
    return LogLine{match[1], level, match[3], std::stoi(match[4]), match[5], match.suffix()};
}

}  // namespace

LogFiles::LogFiles() {
    Set(L"log.path", m_folder.Path().wstring());
    Set(L"log.modules", L"all");
}

std::vector<LogLine> LogFiles::Lines(std::string_view _text) const {
    const std::string text = Text();
    std::vector<LogLine> lines;
    // A last row without its line end is left out, as it may still be being written.
    for (size_t start = 0, end = 0; (end = text.find(kLineEnd, start)) != std::string::npos;
         start = end + kLineEnd.size()) {
        const std::string row = text.substr(start, end - start);
        if (auto line = ParseFirstRow(row)) {
            lines.push_back(std::move(*line));
        } else if (!lines.empty()) {
            lines.back().message.append(kLineEnd).append(row);
        }
    }
    // Filtering comes after the rows are joined, so text in a later row of a message is found too.
    // An empty text keeps every line.
    std::erase_if(lines, [&](const LogLine& _line) { return _line.message.find(_text) == std::string::npos; });
    return lines;
}

bool LogFiles::WaitFor(std::string_view _text, size_t _count) const {
    return Eventually([&] { return Count(_text) >= _count; });
}

std::string LogFiles::Text() const {
    std::string text;
    for (const auto& path : Files()) {
        // A new stream for each file: inserting an empty file sets failbit, which would block the
        // files after it.
        std::ostringstream contents;
        // Binary mode keeps the CR LF pairs that Lines splits at; text mode on Windows would
        // reduce them to LF.
        contents << std::ifstream(path, std::ios::binary).rdbuf();
        text += contents.str();
    }
    return text;
}

size_t LogFiles::FirstNonText() const {
    const std::string text = Text();
    for (size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Bytes from 0x80 up are left to the next check: C2 85 is found, while C2 A0, a no-break
        // space, passes.
        const bool isControl = (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F;
        // U+0080 to U+009F in UTF-8.
        const bool isC1 = byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (isControl || isC1) return at;
    }
    return std::string::npos;
}

std::vector<std::filesystem::path> LogFiles::Files() const {
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(m_folder.Path()), {});
    // The directory's order is unspecified. Oldest first in Lines holds only if file names sort by
    // age.
    std::ranges::sort(files);
    return files;
}

}  // namespace kx::test
