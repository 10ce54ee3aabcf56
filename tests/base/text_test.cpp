#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/format.h"
#include "base/numbers.h"
#include "base/path.h"
#include "base/text.h"

namespace kx {
namespace {

using Texts = std::vector<std::wstring>;

TEST(Text, SplittingKeepsALeadingEmptyPieceButNoTrailingOne) {
    EXPECT_EQ(Str_SplitPath(L"::a::::b:c::"), (Texts{L"", L"a", L"", L"b:c"}));
    EXPECT_EQ(Str_SplitPath(L""), Texts{});
    EXPECT_EQ(Str_SplitList(L" a, b;;c\r\n"), (Texts{L"", L"a", L"b", L"c"}));
}

TEST(Text, HexadecimalSkipsOtherCharactersAndStopsAtTheBuffersEnd) {
    std::array<uint8_t, 4> bytes{9, 9, 9, 9};
    EXPECT_EQ(HexStr2Bytes(L"0x1F-a5", bytes), 2U);
    EXPECT_EQ(Bytes2HexStr(bytes), L"01FA5000");
    EXPECT_EQ(HexStr2Bytes(L"AABBCCDDEE", std::span(bytes).first(3)), 3U);
    EXPECT_EQ(Bytes2HexStr(bytes), L"AABBCC00");
}

TEST(Text, Utf8GoesBothWays) {
    EXPECT_EQ(Narrow(L"\u00E9\u4E2D"), "\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(Widen("\xC3\xA9\xE4\xB8\xAD"), L"\u00E9\u4E2D");
    EXPECT_EQ(Widen(Narrow({})), L"");
}

TEST(Numbers, IntegersTakeSuffixesRoundAndSaturate) {
    const std::pair<const wchar_t*, int64_t> cases[] = {
        {L"", 0},
        {L"x", 0},
        {L"1.5k", 1500},
        {L"-2.5", -3},
        {L"3T", 3'000'000'000'000},
        {L"7 K", 7},
        {L" +0x1F", 31},
        {L"0xg", 0},
        {L"1e3", 1000},
        {L"--1", 0},
        {L"nan", 0},
        {L"1e30", INT64_MAX},
        {L"-1e999", INT64_MIN},
        {L"1e-999", 0},
        {L"inf", INT64_MAX},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Str2Int64(text), value) << text;
}

TEST(Numbers, ExactIntegersKeepAll64Bits) {
    EXPECT_EQ(ParseUInt64(L"0xFEDCBA9876543211", 0).value, 0xFEDCBA9876543211);
    EXPECT_EQ(ParseUInt64(L"99999999999999999999999").value, UINT64_MAX);
    EXPECT_EQ(ParseInt64(L"-9223372036854775809").value, INT64_MIN);
    EXPECT_EQ(ParseInt64(L"0179", 0).value, 15);
    EXPECT_EQ(ParseInt64(L"0179", 0).rest, L"9");
    EXPECT_EQ(ParseInt64(L" -x").rest, L" -x");
}

TEST(Numbers, TruthIsAWordOrANumberAboveZero) {
    for (const wchar_t* text : {L"TRUE", L" yes\r\n", L"On", L"0.5", L"2x"}) EXPECT_TRUE(Str2Bool(text)) << text;
    for (const wchar_t* text : {L"", L"Off", L"no", L"-1", L"maybe"}) EXPECT_FALSE(Str2Bool(text)) << text;
}

TEST(Numbers, TheHostsLocaleDoesNotMoveTheDecimalPoint) {
    ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
    EXPECT_EQ(Str2Double(L"45.5%"), 0.455);
    EXPECT_EQ(Format(L"%.2f", 29.97), L"29.97");
    std::setlocale(LC_ALL, "C");
}

TEST(Numbers, ByteCountsGetTheirUnit) {
    EXPECT_EQ(Bytes2Str(1023), L"1023 Bytes");
    EXPECT_EQ(Bytes2Str(1536), L"1.500 KB");
    EXPECT_EQ(Bytes2Str(1 << 20), L"1 MB");
    EXPECT_EQ(Bytes2Str(5ULL << 50), L"5 120 TB");
    EXPECT_EQ(Bytes2Str(UINT64_MAX), L"16 777 216 TB");
}

TEST(Format, TakesStringsAndViewsOfAnyLength) {
    const std::wstring_view view = std::wstring_view(L"view and more").substr(0, 4);
    EXPECT_EQ(Format(L"%ws %hs %s %I64d", view, std::string("narrow"), L"wide", INT64_MIN),
              L"view narrow wide -9223372036854775808");
    for (const size_t length : {254, 255, 256, 100'000}) {
        EXPECT_EQ(Format(L"%s.", std::wstring(length, L'x')), std::wstring(length, L'x') + L".");
    }
}

TEST(Path, CombinesAgainstTheFolderOfAFile) {
    const std::array<const wchar_t*, 3> cases[] = {
        {LR"(C:\a\b\m.dll)", L"r.dll", LR"(C:\a\b\r.dll)"},
        {LR"(C:\a\b\m.dll)", LR"(\..\../r.dll)", LR"(C:\r.dll)"},
        {LR"(C:\m.dll)", LR"(..\r.dll)", LR"(..\r.dll)"},
        {LR"(C:\m.dll)", LR"(\\host\r.dll)", LR"(\\host\r.dll)"},
        {LR"(C:\a\m.dll)", LR"(..\)", L""},
        {L"m.dll", L"r.dll", L""},
    };
    for (const auto& [base, relative, combined] : cases) EXPECT_EQ(Path_Combine(base, relative), combined);
    EXPECT_EQ(Path_AddWildcard(LR"(C:\a.b\r.x.dll)"), LR"(C:\a.b\r.x*.dll)");
    EXPECT_EQ(Path_AddWildcard(LR"(C:\a.b\.hidden)"), LR"(C:\a.b\.hidden*)");
    EXPECT_EQ(Path_AddPrefix(L"C:r.dll", L"Q."), L"C:Q.r.dll");
}

TEST(Path, ListsTheFilesOfAPatternOrFolderButNoFolders) {
    const auto folder = std::filesystem::temp_directory_path() / Format(L"list-%lu", GetCurrentProcessId());
    std::filesystem::create_directories(folder / L"r0.dll");
    for (const wchar_t* name : {L"r1.dll", L"s.txt"}) std::ofstream(folder / name).put('x');

    EXPECT_EQ(Path_ListFiles(folder / L"r*.dll"), Texts{folder / L"r1.dll"});
    EXPECT_EQ(Path_ListFiles(folder).size(), 2U);
    EXPECT_EQ(Path_ListFiles(folder / L"s.txt"), Texts{});
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kx
