/*
 * Checks how attribute values become text and are read back, and how a node's attributes are set,
 * ordered, counted up, parsed and copied. The value tests go through a real node: they set an
 * attribute in one type and get it in another, so they cover the node's conversion as a caller
 * meets it. The tree tests compare the text from Shape, which gives a node's name, its attributes
 * and its children in brackets. A path such as stat::level means the attribute level of the child
 * stat.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "base/clock.h"
#include "props/helpers.h"
#include "props/trees.h"
#include "support/allocation_count.h"

namespace kx::XMLParse {
namespace {

// Stores the value in its own type and asks for text, so the node does the writing.
template <class T>
std::wstring Written(const T& _value) {
    const XMLNodePtr node = CreateNode();
    node->SetAttribute(L"v", _value);
    return node->GetAttribute<std::wstring>(L"v");
}

// The other direction: the attribute holds text, and the typed read converts it.
template <class T>
T Read(std::wstring_view _text) {
    const XMLNodePtr node = CreateNode();
    node->SetAttribute(L"v", _text);
    return node->GetAttribute<T>(L"v");
}

// `Expected` is the type to compare with. It is T itself for values that are read, and text for
// those that are written again.
template <class T, class Expected = T>
using Cases = std::initializer_list<std::pair<const wchar_t*, Expected>>;

// T has to be named in the call, because it cannot be deduced from a braced list.
template <class T>
void ExpectRead(Cases<T> _cases) {
    for (const auto& [text, value] : _cases) EXPECT_EQ(Read<T>(text), value) << text;
}

// Each text is read as a T, which is then written again.
template <class T>
void ExpectRewritten(Cases<T, const wchar_t*> _cases) {
    for (const auto& [text, written] : _cases) EXPECT_EQ(Written(Read<T>(text)), written) << text;
}

TEST(ValueText, EachTypeHasItsForm) {
    // Signed numbers are decimal; unsigned ones are hexadecimal at full width, 8 or 16 digits. A
    // floating-point number has at least one decimal, and one too small for six decimals becomes
    // 0.0.
    const std::pair<std::wstring, const wchar_t*> kCases[] = {
        {Written(true), L"true"},
        {Written(-5L), L"-5"},
        {Written(255U), L"0x000000FF"},
        {Written(INT64_MIN), L"-9223372036854775808"},
        {Written(uint64_t{0xAB00000001}), L"0x000000AB00000001"},
        {Written(100.0), L"100.0"},
        {Written(-1.25F), L"-1.25"},
        {Written(0.0000001), L"0.0"},
        {Written(1e20), L"100000000000000000000.0"},
        {Written(static_cast<const wchar_t*>(nullptr)), L""},
        {Written(Color{0x800000FF}), L"Red(128)"},
        {DoubleToText(1.5, 3), L"1.5"},
        {DoubleToText(1.5, 2), L"1.50"},
        {DoubleToText(100, 0), L"100"},
    };
    for (const auto& [written, expected] : kCases) EXPECT_EQ(written, expected);
    // The largest magnitude has 309 digits before the point and has to come back exactly, so its
    // text must not be cut.
    EXPECT_EQ(Read<double>(Written(-DBL_MAX)), -DBL_MAX);
}

TEST(ValueText, NumbersTakePrefixesSuffixesAndTrue) {
    // K, M and G multiply by powers of 1000, in capitals only. 5G is 5,000,000,000, of which an
    // int keeps the low 32 bits: less 4,294,967,296 that is 705,032,704. T is not taken for int,
    // which leaves 1. The text with twenty nines is held at the 64-bit maximum, whose low 32 bits
    // are -1.
    ExpectRead<int>({{L" -10K", -10'000},
                     {L"3M", 3'000'000},
                     {L"5G", 705'032'704},
                     {L"1T", 1},
                     {L"10k", 10},
                     {L"0x10", 16},
                     {L"010", 8},
                     {L"TRUE", 1},
                     {L"on", 0},
                     {L"", 0},
                     {L"99999999999999999999", -1}});
    ExpectRead<unsigned>({{L"-1", 0xFFFFFFFF}, {L"2K", 2000}});
    // T counts for 64-bit numbers. A hexadecimal value beyond the signed range stops at INT64_MAX
    // instead of turning into -1.
    ExpectRead<int64_t>({{L"-2T", -2'000'000'000'000}, {L"true", 1}, {L"0xFFFFFFFFFFFFFFFF", INT64_MAX}});
    ExpectRead<uint64_t>({{L"0xFFFFFFFFFFFFFFFF", UINT64_MAX}});
    // The percent sign has to follow the digits directly; after a space it is ignored and the
    // number stays 50.
    ExpectRead<double>({{L"50%", 0.5}, {L"50 %", 50.0}, {L"True", 1.0}, {L"abc", 0.0}});
    // A number is true when it is above zero, so 0.5 is true although it would be 0 as an int, and
    // -1 is false.
    ExpectRead<bool>({{L"yes", true}, {L"0.5", true}, {L"-1", false}, {L"", false}});
}

TEST(ValueText, UnitsGuidsAndFourCCs) {
    // Points and pixels are rounded to whole numbers, halves away from zero. A space before the
    // unit cuts it off, and the bare number is written with two decimals.
    ExpectRewritten<NumberWithUnit>(
        {{L"2.5pt", L"3pt"}, {L"-2.5px", L"-3px"}, {L"50%", L"50.000%"}, {L"1.5 px", L"1.50"}});
    // Hyphens may be missing or be spaces, and text before the digits is skipped. Too few digits
    // give the null GUID, not one that is partly filled.
    ExpectRewritten<GUID>({{L"x 4f366002473f-4ad5 a5c2428fe0c8e03e", L"{4F366002-473F-4AD5-A5C2-428FE0C8E03E}"},
                           {L"{4F366002-473F}", L"{00000000-0000-0000-0000-000000000000}"}});
    ExpectRewritten<FourCCValue>(
        {{L"uyvy", L"UYVY"}, {L"V210", L"v210"}, {L"rgb8", L"RGB8"}, {L"bi_rle4", L"BI_RLE4"}, {L"abcde", L"BI_RGB"}});
    // The first character is the lowest byte: a is 0x61, B is 0x42, c is 0x63 and d is 0x64. A
    // code that is not known keeps its case, unlike V210 above.
    EXPECT_EQ(Read<FourCCValue>(L"aBcd").code, 0x64634261U);
}

TEST(ValueText, Colours) {
    // The alpha in brackets is a fraction when it has a point and otherwise 0 to 255: 0.5 gives
    // 128, 1 stays 1, and 999 is held at 255, which is not written. Hexadecimal text has red above
    // blue, so 0x80FF0000 is Red(128), while the Color value for that is 0x800000FF.
    ExpectRewritten<Color>({
        {L"cyan", L"Aqua"},
        {L"RED(0.5)", L"Red(128)"},
        {L"red(1)", L"Red(1)"},
        {L"red(1.0),blue", L"Red"},
        {L"red(999)", L"Red"},
        {L"quintara-light", L"QNL"},
        {L"Default", L"Black(0)"},
        {L"(64)", L"Black(64)"},
        {L"Transparent(9)", L"Black(0)"},
        {L"#F80", L"#FF8800"},
        {L"123456(7)", L"#123456(7)"},
        {L"0x80FF0000", L"Red(128)"},
        {L"#zz", L"Black(0)"},
    });
}

TEST(ValueText, DatesAndTimes) {
    // With slashes or dots the day comes first. A bare 90 means minutes, but a fraction makes the
    // last number seconds, so 12:34.5 is 12 minutes and 34.5 seconds. Hour 25 wraps to 1 and
    // leaves the date alone, an incomplete date is dropped, and milliseconds are rounded, which
    // carries 59.9999 over to a full minute.
    ExpectRewritten<SYSTEMTIME>({
        {L"2024-03-01 12:34:56.7896", L"2024-03-01 12:34:56.790"},
        {L"1/3/2024 12:34", L"2024-03-01 12:34:00"},
        {L"1.3.2024\t25:00:00", L"2024-03-01 01:00:00"},
        {L"2024-03 1:2:3", L"01:02:03"},
        {L"90", L"01:30:00"},
        {L"12:34.5", L"00:12:34.500"},
        {L"1H30m", L"01:30:00"},
        {L"30s", L"00:00:30"},
        {L"59.9999", L"00:01:00"},
    });
}

TEST(Attributes, TypedReadChangesTheTypeButKeepsTheText) {
    const XMLNodePtr node = Tree(L"<r size=2K/>");
    EXPECT_EQ(node->GetAttribute<int>(L"size"), 2000);
    EXPECT_EQ(node->GetAttribute<std::wstring>(L"size"), L"2K");

    constexpr double kThird = 1.0 / 3;
    // Names are matched without regard to case: this replaces the value of `size`, and the
    // attribute keeps its first spelling.
    node->SetAttribute(L"SIZE", kThird);
    EXPECT_EQ(node->GetAttribute<double>(L"size"), kThird);
    // The order of these reads matters. The double is exact while it is stored as one; this read
    // turns the attribute into an int, and the next can only start from the text with its six
    // decimals.
    EXPECT_EQ(node->GetAttribute<int>(L"size"), 0);
    EXPECT_EQ(node->GetAttribute<double>(L"size"), 0.333333);
    EXPECT_EQ(Shape(node), L"r size='0.333333'()");
}

TEST(Attributes, NumbersThatExistAreReadAndWrittenWithoutAllocating) {
    const XMLNodePtr node = Tree(L"<r><stat level=0/></r>");
    // Created before the count is taken, since a new attribute may allocate.
    node->SetAttribute(L"output.buffer_min", 3);
    const size_t before = test::AllocationCount();
    EXPECT_EQ(node->GetAttribute<int>(L"output.buffer_min"), 3);
    EXPECT_TRUE(node->SetAttributeByPath(L"stat::level", -23.5));
    EXPECT_EQ(test::AllocationCount(), before);
}

TEST(Attributes, ElapsedTimeKeepsRunningThroughTypedReads) {
    const XMLNodePtr node = CreateNode();
    node->SetAttribute(L"t", Elapsed::FromNow(-1000 * kTicksPerSecond));
    // For other values a typed read changes what is stored. Here it must not freeze the time at
    // 1000 seconds, or the last check would see no progress.
    EXPECT_GE(node->GetAttribute<int>(L"t"), 1000);
    const double first = node->GetAttribute<double>(L"t");
    EXPECT_LT(first, 2000.0);
    // Waits one millisecond on the process clock, so that the later read has to be greater.
    for (const int64_t start = ProcessClock().GetTime(); ProcessClock().GetTime() < start + kTicksPerMs;) {
    }
    EXPECT_GT(node->GetAttribute<double>(L"t"), first);
}

TEST(Attributes, HostReadsAnyTypeOrLearnsThatItIsMissing) {
    const XMLNodePtr node = CreateNode();
    EXPECT_EQ(node->AttributesBoolSet(B(L"a::on"), 2), S_OK);
    int number = 9;
    EXPECT_EQ(node->AttributesIntGet(B(L"a::on"), &number), S_OK);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(node->AttributesBoolGet(B(L"b::on"), &number), kNotFound);
    // A missing attribute sets the result to 0; the 1 from the read before does not stay.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(node->GetAttribute(L"a::off", 12), 12);

    CComBSTR text;
    EXPECT_EQ(node->AttributesStringSet(B(L"empty"), nullptr), S_OK);
    EXPECT_EQ(node->AttributesStringGet(B(L"empty"), text.Put()), S_OK);
    // A null text is stored as an empty one, and the host gets an empty string for it, not a null
    // pointer. That tells it from a missing attribute, which is kNotFound.
    EXPECT_NE(text.Get(), nullptr);
    EXPECT_EQ(node->AttributesRemove(B(L"a::on")), S_OK);
    EXPECT_EQ(node->AttributesRemove(B(L"a::on")), kNotFound);
    EXPECT_EQ(node->AttributesStringGet(B(L"a::on"), text.Put()), kNotFound);
}

TEST(Attributes, KeepTheirOrder) {
    const XMLNodePtr node = Tree(L"<r x=1 y=2 z=3/>");
    // Position 1 puts n between x and y. A position past the end, such as 99 below, appends.
    EXPECT_TRUE(node->SetAttribute(L"n", 4, Replace::Yes, 1));
    // The position counts for new attributes only: y gets its new value but stays behind n.
    EXPECT_TRUE(node->SetAttribute(L"y", 5, Replace::Yes, 0));
    EXPECT_TRUE(node->SetAttribute(L"last", 6, Replace::No, 99));
    // Y is found as y, and without leave to replace it the value stays 5.
    EXPECT_FALSE(node->SetAttribute(L"Y", 7, Replace::No));
    node->RemoveAttributes({L"x", L"absent", L"z"});
    EXPECT_EQ(node->GetAttributesText(L"p."), L" p.n='4' p.y='5' p.last='6'");

    CComBSTR name;
    CComBSTR value;
    EXPECT_EQ(node->AttributesGetByIndex(1, name.Put(), value.Put()), S_OK);
    EXPECT_EQ(name.Str() + value.Str(), L"y5");
    // Three attributes are left, so 2 is the last index.
    EXPECT_EQ(node->AttributesGetByIndex(3, nullptr, nullptr), kBadIndex);
    EXPECT_EQ(node->AttributesGetByIndex(-1, nullptr, nullptr), kBadIndex);
    node->AttributesRemoveAll();
    // The count may be asked for without a place to put it; S_FALSE tells that the list is empty.
    EXPECT_EQ(node->AttributesGetCount(nullptr), S_FALSE);
}

TEST(Attributes, IncrementWrapsAndNeverCreatesNodes) {
    const XMLNodePtr node = Tree(L"<r><stat top=2147483647/></r>");
    EXPECT_EQ(node->IncrementAttribute(L"stat::top"), INT_MIN);
    // `stat` exists, so the attribute is created in it, starting from zero. Below, `absent` does
    // not exist: the sum is returned but stored nowhere.
    EXPECT_EQ(node->IncrementAttribute<int64_t>(L"stat::bytes", 5'000'000'000), 5'000'000'000);
    EXPECT_EQ(node->IncrementAttribute(L"absent::n", 3), 3);
    EXPECT_EQ(Shape(node), L"r(stat top='-2147483648' bytes='5000000000'())");
}

TEST(AttributeList, IsReadLeniently) {
    const struct {
        const wchar_t* text;
        int mode;
        HRESULT result;
        const wchar_t* shape;
    } kCases[] = {
        {L"a=1 b='x y'd e =\t5", 0, S_OK, L"r a='1' k='0' b='x y' e='5'()"},
        {L"s::v=p=q w=\"\" u='open", 2, S_OK, L"r w='' u='open'(s v='p=q'())"},
        {L"", 2, S_FALSE, L"r a='0' k='0'()"},
        {L"word x=", 2, S_FALSE, L"r()"},
    };
    for (const auto& [text, mode, result, shape] : kCases) {
        const XMLNodePtr node = Tree(L"<r a=0 k=0/>");
        EXPECT_EQ(node->AttributesMultipleSet(B(text), mode), result) << text;
        EXPECT_EQ(Shape(node), shape);
    }
    const XMLNodePtr node = Tree(L"<r a=0/>");
    node->SetAttributesFromText(L"a=1 s::v=2", Merge::KeepExisting);
    // Here s::v stays a plain name on the node itself, while the same kind of name made a child in
    // the second row above.
    EXPECT_EQ(Shape(node), L"r a='0' s::v='2'()");
}

TEST(AttributeList, QuotesGiveWayToTheValue) {
    const XMLNodePtr node = CreateNode();
    node->SetAttribute(L"a", L"\"x\"");
    node->SetAttribute(L"b", L"it's");
    node->SetAttribute(L"c", L"it's \"x\"");
    // Single quotes are the default, and double ones are used when the value has a single quote. A
    // value with both cannot be kept as it is: its double quotes are written as single ones.
    EXPECT_EQ(node->GetAttributesText(), L" a='\"x\"' b=\"it's\" c=\"it's 'x'\"");
}

TEST(Attributes, CopyKeepsReplacesOrStartsAfresh) {
    CComPtr<IMAttributes> source;
    // The tree is a temporary and is gone after this line, so the clone has to live without it.
    ASSERT_EQ(Tree(L"<s a=1 b=1 sub::c=1 absent::d=1/>")->AttributesClone(source.Put()), S_OK);
    // Indexed by mode: 0 keeps values that exist, 1 replaces them, 2 clears the node first. In
    // each, sub::c lands in the child sub, and absent::d is dropped because there is no such
    // child.
    const wchar_t* const kShapes[] = {L"r a='0' k='0' b='1'(sub c='1'())", L"r a='1' k='0' b='1'(sub c='1'())",
                                      L"r a='1' b='1'(sub c='1'())"};
    for (int mode = 0; mode < 3; ++mode) {
        const XMLNodePtr node = Tree(L"<r a=0 k=0><sub/></r>");
        EXPECT_EQ(node->AttributesCopyFrom(source.Get(), mode), S_OK);
        // Under mode 2 a copy that clears its target before reading would empty its own source
        // here.
        EXPECT_EQ(node->AttributesCopyFrom(node.Get(), mode), S_OK) << "a copy onto itself loses nothing";
        EXPECT_EQ(Shape(node), kShapes[mode]);
    }
}

TEST(OptionText, IsCutAtRunsOfBars) {
    using Texts = std::vector<std::wstring>;
    EXPECT_EQ(SplitText(L"a||b c|"), (Texts{L"a", L"b c"}));
    // A bar at the start gives an empty first part, while one at the end, as above, adds nothing.
    EXPECT_EQ(SplitText(L"|a"), (Texts{L"", L"a"}));
    EXPECT_EQ(SplitText(L""), Texts{});
}

}  // namespace
}  // namespace kx::XMLParse
