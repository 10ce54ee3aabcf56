// The text of a typed value is read back as the same value, and gives the same text again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "media/fourcc.h"
#include "props/campaign.h"
#include "props/value_text.h"

namespace kx::XMLParse {
namespace {

// Texts of the project's own settings, and the edge of each form.
constexpr std::wstring_view kSampleValues[] = {
    L"true",
    L"-2147483648",
    L"0x000000FF",
    L"10K",
    L"0x000000AB00000001",
    L"2.5pt",
    L"50.000%",
    L"1.50",
    L"0.5",
    L"1e20",
    L"{4F366002-473F-4AD5-A5C2-428FE0C8E03E}",
    L"UYVY",
    L"0x3E8",
    L"BI_RLE4",
    L"Red(128)",
    L"#F80",
    L"quintara-light",
    L"2024-03-01 12:34:56.789",
    L"12:34",
    L"freerun",
    L"",
};

std::wstring Mutated(Campaign& _campaign) {
    std::wstring text(kSampleValues[_campaign.Below(std::size(kSampleValues))]);
    for (size_t edits = _campaign.Below(4); edits > 0; --edits) {
        const size_t at = _campaign.Below(text.size() + 1);
        if (_campaign.Below(2) == 0) {
            text.erase(at, _campaign.Below(3));
        } else {
            text.insert(at, _campaign.Text(2));
        }
    }
    return text;
}

template <class T>
bool Same(const T& _left, const T& _right) {
    return std::memcmp(&_left, &_right, sizeof(T)) == 0;
}
template <>
bool Same(const NumberWithUnit& _left, const NumberWithUnit& _right) {
    return _left.number == _right.number && _left.unit == _right.unit;
}
template <>
bool Same(const double& _left, const double& _right) {
    return _left == _right;
}

// A text that a value gives is read as that value again, and then gives the same text.
template <class T>
void ExpectStable(std::wstring_view _from) {
    const std::wstring text = ValueToText(ValueFromText<T>(_from));
    const T value = ValueFromText<T>(text);
    EXPECT_EQ(ValueToText(value), text) << testing::PrintToString(std::wstring(_from));
    EXPECT_TRUE(Same(ValueFromText<T>(ValueToText(value)), value)) << testing::PrintToString(text);
}

TEST(ValueRoundTrip, CampaignTextValueTextIsStableForEveryType) {
    Campaign campaign(20240301);
    for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
        const std::wstring text = Mutated(campaign);
        ExpectStable<bool>(text);
        ExpectStable<int>(text);
        ExpectStable<DWORD>(text);
        ExpectStable<int64_t>(text);
        ExpectStable<uint64_t>(text);
        ExpectStable<NumberWithUnit>(text);
        ExpectStable<double>(text);
        ExpectStable<GUID>(text);
        ExpectStable<FourCCValue>(text);
        ExpectStable<Color>(text);
        ExpectStable<SYSTEMTIME>(text);
    }
}

template <class T>
void ExpectExact(const T& _value) {
    EXPECT_TRUE(Same(ValueFromText<T>(ValueToText(_value)), _value)) << testing::PrintToString(ValueToText(_value));
}

// Names of the FourCC table, which are read as their own codes whatever the characters' case.
bool IsNamedFourCC(std::wstring_view _text) {
    constexpr std::wstring_view kNames[] = {L"ARGB32",  L"RGB32",   L"RGB24",        L"RGB8", L"ARGB4444", L"BI_RGB",
                                            L"BI_RLE8", L"BI_RLE4", L"BI_BITFIELDS", L"YUY2", L"YVYU",     L"UYVY",
                                            L"YV12",    L"HDYC",    L"I420",         L"Y422", L"NV12",     L"Y444",
                                            L"v210",    L"r210",    L"MJPG",         L"RGB1", L"RGB4"};
    return std::ranges::any_of(kNames, [&](std::wstring_view _name) { return EqualsNoCase(_name, _text); });
}

TEST(ValueRoundTrip, CampaignValueTextValueIsExactWhereTheFormHoldsTheWholeValue) {
    Campaign campaign(19700101);
    const auto bits64 = [&] { return uint64_t{campaign.Bits()} << 32 | campaign.Bits(); };
    for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
        ExpectExact(campaign.Bits() % 2 == 0);
        ExpectExact(static_cast<int>(campaign.Bits()));
        ExpectExact(DWORD{campaign.Bits()});
        ExpectExact(static_cast<int64_t>(bits64()));
        ExpectExact(bits64());
        ExpectExact(Color{campaign.Bits()});
        GUID guid;
        const std::array<uint32_t, 4> words{campaign.Bits(), campaign.Bits(), campaign.Bits(), campaign.Bits()};
        std::memcpy(&guid, words.data(), sizeof(guid));
        ExpectExact(guid);

        // Half of the codes are four printable characters.
        DWORD code = campaign.Bits();
        if (round % 2 == 0) code = (code & 0x3F3F3F3F) + 0x20202020;
        if (round % 7 == 0) code &= 0x3FF;
        if (!IsNamedFourCC(ValueToText(FourCCValue{code}))) ExpectExact(FourCCValue{code});

        // Six decimals, as the form has them.
        const double number = static_cast<double>(static_cast<int64_t>(bits64() % 2'000'000'000'000)) / 1e6;
        ExpectExact(ValueFromText<double>(ValueToText(number)));
    }
}

// Each name that a code is written as reads back as that code.
TEST(ValueRoundTrip, EveryNamedFourCCComesBack) {
    constexpr uint32_t kNamed[] = {BI_RGB,        BI_RLE8,      BI_RLE4,          BI_BITFIELDS,   0xE436EB78,
                                   0xE436EB79,    kFourCC_RGB8, kFourCC_RGB565,   kFourCC_RGB555, kFourCC_RGB24,
                                   kFourCC_RGB32, 0x297C55AF,   kFourCC_ARGB4444, kFourCC_ARGB32};
    for (const uint32_t code : kNamed) ExpectExact(FourCCValue{code});
}

}  // namespace
}  // namespace kx::XMLParse
