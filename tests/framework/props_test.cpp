/*
 * Checks the property calls of the capture object as a host sees them: paths, enumeration, schema,
 * options and removal. The properties form an XML tree in which a value is an attribute or the
 * text of a node, and an attributes_info node describes the attributes of its parent. Tests fill
 * the tree with Load or Set and read it back through Get, List and Options. The journal shows what
 * the open device A was told, apart from what was stored.
 */
#include <regex>

#include "base/crash_test.h"
#include "framework/test_capture.h"

namespace kx::test {
namespace {

using Texts = std::vector<std::wstring>;

class Props : public CaptureFixture {
protected:
    // Clears the journal after the set, so that a test finds only its own later calls there.
    void Load(const wchar_t* _xml) {
        ASSERT_EQ(Set(nullptr, _xml), S_OK);
        journal.clear();
    }

    // As a host enumerates: "name=value" for an attribute, "name/text" for a node, and no more than the name without
    // a value.
    Texts List(const wchar_t* _path) {
        // Asks for the count first and then for each index below it, and checks the refused
        // indexes on the way, so each use of List tests the bounds too.
        int count = 0;
        EXPECT_EQ(object->PropsGetCount(Text(_path), &count), S_OK);
        Texts items;
        for (int index = 0; index < count; ++index) {
            CComBSTR name;
            CComBSTR value;
            // Neither TRUE nor FALSE. As it counts as true, an attribute whose flag was left
            // unwritten would be listed with a slash and fail the comparison.
            BOOL isNode = -1;
            EXPECT_EQ(object->PropsGetByIndex(Text(_path), index, name.Put(), value.Put(), &isNode), S_OK);
            items.push_back(name.Str() + (isNode ? L"/" : value.Get() ? L"=" : L"") + value.Str());
        }
        // With an empty list the count is 0, so this also checks that index 0 is refused.
        for (const int index : {-1, count, INT_MAX}) {
            EXPECT_EQ(object->PropsGetByIndex(Text(_path), index, nullptr, nullptr, nullptr), kBadIndex);
        }
        return items;
    }

    // Gives "option:help", or the option alone when the help is null.
    Texts Options(const wchar_t* _name) {
        int count = 0;
        EXPECT_EQ(object->PropsOptionGetCount(Text(_name), &count), S_OK);
        Texts options;
        for (int index = 0; index < count; ++index) {
            CComBSTR option;
            CComBSTR help;
            EXPECT_EQ(object->PropsOptionGetByIndex(Text(_name), index, option.Put(), help.Put()), S_OK);
            options.push_back(option.Str() + (help.Get() ? L":" + help.Str() : L""));
        }
        EXPECT_EQ(object->PropsOptionGetByIndex(Text(_name), count, nullptr, nullptr), kBadIndex);
        return options;
    }
};

TEST_F(Props, SetStoresByPathAndTellsTheDeviceWhatTheHostPassed) {
    EXPECT_EQ(Set(L"Stat::Rate", L"25"), S_OK);
    EXPECT_EQ(Set(nullptr, L"x=1 y='2 3'"), S_OK);
    // Names are found in any case: Stat::Rate is read as stat::rate. The three values 25, 1 and "2
    // 3" join to "2512 3".
    EXPECT_EQ(Get(L"stat::rate") + Get(L"x") + Get(L"y"), L"2512 3");
    EXPECT_EQ(Get(L"stat"), L" Rate='25'");
    EXPECT_TRUE(Get(nullptr).starts_with(L"<m-props x='1'"));

    EXPECT_EQ(Set(L"stat", L"text"), S_OK);
    // The node keeps the spelling of its first set, Stat, although the last set wrote stat.
    EXPECT_EQ(List(nullptr), (Texts{L"x=1", L"y=2 3", L"Stat/text"}));
    // The device gets name and value in the host's own spelling. A null name reaches it as an
    // empty one, hence "A =x=1 y='2 3'".
    EXPECT_EQ(journal, (Journal{L"A Stat::Rate=25", L"A =x=1 y='2 3'", L"A stat=text"}));
}

TEST_F(Props, AttributeInTheWayOfAPathBecomesTheNodesText) {
    ASSERT_EQ(Set(L"a::b", L"5"), S_OK);
    // The path needs b as a node, but b is an attribute with the value 5. It turns into a node
    // with the text 5, and c becomes its attribute.
    ASSERT_EQ(Set(L"a::b::c", L"6"), S_OK);
    EXPECT_EQ(List(L"a"), Texts{L"b/5"});
    EXPECT_EQ(List(L"a::b"), Texts{L"c=6"});
}

TEST_F(Props, DevicesRefusalReachesTheHostButTheValueStays) {
    // The value is kept even when the device refuses it, so a host that gets this error still
    // reads the new value.
    a->propsResult = E_ACCESSDENIED;
    EXPECT_EQ(Set(L"x", L"1"), E_ACCESSDENIED);
    EXPECT_EQ(Get(L"x"), L"1");
}

TEST_F(Props, BadCallsAreRefusedAndTheDeviceIsNotTold) {
    std::wstring tooDeep;
    // A path of 100,000 levels must be refused with a result code and not followed to its end.
    for (int level = 0; level < 100'000; ++level) tooDeep += L"n::";
    int count = 0;
    EXPECT_EQ(Set(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Set((tooDeep + L"x").c_str(), L"1"), E_INVALIDARG);
    EXPECT_EQ(object->PropsGet(Text(L"x"), nullptr), E_POINTER);
    EXPECT_EQ(object->PropsGetCount(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(object->PropsGetCount(Text(L"missing"), &count), E_INVALIDARG);
    EXPECT_EQ(object->PropsGetByIndex(Text(L"missing"), 0, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->PropsRemove(nullptr), E_INVALIDARG);
    EXPECT_EQ(object->PropsRemove(Text(L"missing")), E_INVALIDARG);
    EXPECT_EQ(object->PropsInfoGet(nullptr, eMPI_Help, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->PropsOptionGetCount(Text(L"x"), nullptr), E_POINTER);
    EXPECT_EQ(object->PropsOptionGetByIndex(nullptr, -1, nullptr, nullptr), kBadIndex);
    EXPECT_EQ(object->PropsOptionSet(nullptr, 0), kBadIndex);
    EXPECT_EQ(object->PropsOptionGet(nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(journal, Journal{});

    // The results of these calls are not compared, as some may succeed. What counts is that they
    // return and that a plain set and get still work afterwards.
    for (const wchar_t* hostile : {L"::", L"::::x", L"a[", L"a[-1]::b", L"a[99999999999]::b", L"%s%n", L"<x a='"}) {
        Set(hostile, hostile);
        Set(nullptr, hostile);
        Get(hostile);
        object->PropsRemove(Text(hostile));
    }
    EXPECT_EQ(Set(L"x", L"1"), S_OK);
    EXPECT_EQ(Get(L"x"), L"1");
}

TEST_F(Props, GetOfAMissingNameLeavesTheOutputAlone) {
    // The address of mark serves as a value that the call could not produce itself, so a write of
    // null or of a new string would show.
    wchar_t mark = 0;
    BSTR value = &mark;
    EXPECT_EQ(object->PropsGet(Text(L"missing"), &value), S_FALSE);
    EXPECT_EQ(value, &mark);
}

TEST_F(Props, SchemaNamesComeFirstWhetherSetOrNot) {
    Load(L"<r other='9' b='2'><attributes_info><a/><b help='Bee'/></attributes_info><n>text</n><m/></r>");
    // Schema names lead in schema order, a without a value and b with its 2. Then come the other
    // attributes and last the nodes. The attributes_info node itself is not listed.
    const Texts expected = {L"a", L"b=2", L"other=9", L"n/text", L"m/"};

    CComBSTR first;
    EXPECT_EQ(object->PropsGetByIndex(nullptr, 0, first.Put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(first.Str(), L"a") << "without a count before it";
    EXPECT_EQ(List(nullptr), expected);

    CComBSTR help;
    EXPECT_EQ(object->PropsInfoGet(Text(L"b"), eMPI_Help, help.Put()), S_OK);
    EXPECT_EQ(help.Str(), L"Bee");

    CComBSTR value;
    // The name _info_, in any case, limits the enumeration to the schema: index 0 is a, 1 is b,
    // and 2 is refused although the node also has the attribute other.
    EXPECT_EQ(object->PropsGetByIndex(Text(L"_INFO_"), 0, nullptr, value.Put(), nullptr), S_OK);
    EXPECT_EQ(value.Get(), nullptr);
    EXPECT_EQ(object->PropsGetByIndex(Text(L"_info_"), 1, nullptr, value.Put(), nullptr), S_OK);
    EXPECT_EQ(value.Str(), L"2");
    EXPECT_EQ(object->PropsGetByIndex(Text(L"_info_"), 2, nullptr, value.Put(), nullptr), E_INVALIDARG);
}

TEST_F(Props, NamesThatOnlyHashAlikeAreListedApart) {
    // The character 0x044B has the low byte 0x4B, which is 'K', and '^' (0x5E) differs from '~'
    // (0x7E) only in the bit that separates upper from lower case letters. All four must remain
    // separate entries.
    Load(L"<r k='1'><attributes_info><\x044B/></attributes_info></r>");
    ASSERT_EQ(Set(L"^", L"2"), S_OK);
    ASSERT_EQ(Set(L"~", L"3"), S_OK);
    EXPECT_EQ(Get(L"^") + Get(L"~"), L"23");
    EXPECT_EQ(List(nullptr), (Texts{L"\x044B", L"k=1", L"^=2", L"~=3"}));
}

TEST_F(Props, EnumerationListsTheNodeItAsksAboutWhateverWasCountedBefore) {
    Load(
        L"<r><x a='1'><attributes_info><b/></attributes_info></x>"
        L"<y><attributes_info><p/><q/></attributes_info></y></r>");
    const auto first = [&](const wchar_t* _path) {
        CComBSTR name;
        const HRESULT result = object->PropsGetByIndex(Text(_path), 0, name.Put(), nullptr, nullptr);
        return SUCCEEDED(result) ? name.Str() : L"failed";
    };
    int count = 0;
    // The count is asked of one node and the name of the other. A list kept from the count of y
    // would give p here instead of b.
    EXPECT_EQ(object->PropsGetCount(Text(L"y"), &count), S_OK);
    EXPECT_EQ(first(L"x"), L"b");
    EXPECT_EQ(object->PropsGetCount(Text(L"x"), &count), S_OK);
    EXPECT_EQ(first(L"y"), L"p");
}

TEST_F(Props, RemoveTakesTheAttributeBeforeTheNode) {
    Load(L"<r x='1' y='2'><x/><z/></r>");
    // The name x stands for both an attribute and a node, so it takes two removals to clear it.
    EXPECT_EQ(object->PropsRemove(Text(L"x")), S_OK);
    EXPECT_EQ(List(nullptr), (Texts{L"y=2", L"x/", L"z/"}));
    EXPECT_EQ(object->PropsRemove(Text(L"x")), S_OK);
    EXPECT_EQ(List(nullptr), (Texts{L"y=2", L"z/"}));
    // Removes the attributes and leaves the nodes; _all_nodes_ below does the reverse. Both names
    // work in any case.
    EXPECT_EQ(object->PropsRemove(Text(L"_ALL_props_")), S_OK);
    EXPECT_EQ(List(nullptr), Texts{L"z/"});

    ASSERT_EQ(Set(L"y", L"3"), S_OK);
    EXPECT_EQ(object->PropsRemove(Text(L"_all_NODES_")), S_OK);
    EXPECT_EQ(List(nullptr), Texts{L"y=3"});
}

TEST_F(Props, OptionsComeFromTheSchemaInAnyOfItsForms) {
    Load(
        L"<r v='1'><attributes_info><bars values='|a b||c|'/><list values='a, b;c'/>"
        L"<line><sdi>SDI input</sdi><hdmi/></line></attributes_info></r>");
    // A list that starts with '|' is split at that sign alone, so "a b" keeps its space and the
    // empty part is dropped. The other list is split at commas, spaces and semicolons. For line,
    // the child nodes are the options and their text is the help.
    EXPECT_EQ(Options(L"bars"), (Texts{L"a b", L"c"}));
    EXPECT_EQ(Options(L"list"), (Texts{L"a", L"b", L"c"}));
    EXPECT_EQ(Options(L"line"), (Texts{L"sdi:SDI input", L"hdmi"}));
    EXPECT_EQ(Options(L"v"), Texts{});

    int index = 0;
    CComBSTR help;
    // No value is set yet, so the answer is S_FALSE and the index is written as -1.
    EXPECT_EQ(object->PropsOptionGet(Text(L"line"), &index, nullptr, help.Put()), S_FALSE);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(object->PropsOptionSet(Text(L"line"), 2), kBadIndex);
    // Stores the option's name as the value, and the device is told as in a plain set.
    EXPECT_EQ(object->PropsOptionSet(Text(L"line"), 1), S_OK);
    EXPECT_EQ(journal, Journal{L"A line=hdmi"});

    // SDI matches the option sdi in any case. A value outside the options is still S_OK, with
    // index -1 and no help.
    for (const auto& [value, position, text] : {std::tuple(L"SDI", 0, L"SDI input"), std::tuple(L"other", -1, L"")}) {
        ASSERT_EQ(Set(L"line", value), S_OK);
        EXPECT_EQ(object->PropsOptionGet(Text(L"line"), &index, nullptr, help.Put()), S_OK);
        EXPECT_EQ(index, position);
        EXPECT_EQ(help.Str(), text);
    }
}

TEST_F(Props, InformationNamesShadowTheTree) {
    // The set succeeds and the list shows the stored value, but a get of this name is answered
    // with the module's path before the tree is looked at.
    ASSERT_EQ(Set(L"dll-path", L"mine"), S_OK);
    EXPECT_TRUE(Get(L"DLL-path").ends_with(L"\\framework_tests.exe"));
    EXPECT_EQ(List(nullptr), Texts{L"dll-path=mine"});

    EXPECT_EQ(Get(L"_process_name_"), Get(L"dll-path"));
    EXPECT_EQ(std::stoul(Get(L"_process_pid_")), GetCurrentProcessId());
    EXPECT_EQ(Get(L"dll-file-version"), L"1.2.3.4");
    EXPECT_EQ(Get(L"dll-version"), L"5.6.7.8");
    // The day may be padded with a space instead of a zero, which is why the pattern takes either
    // a space or a digit there.
    EXPECT_TRUE(std::regex_match(Get(L"dll-date"), std::wregex(LR"([A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d)")));
}

TEST_F(Props, CrashTestSwitchIsNeitherStoredNorPassedOn) {
    EXPECT_EQ(Set(kCrashTestProperty, L"write"), S_OK);
    EXPECT_EQ(Set(kCrashTestProperty, nullptr), S_OK);
    EXPECT_EQ(List(nullptr), Texts{});
    EXPECT_EQ(journal, Journal{});
}

}  // namespace
}  // namespace kx::test
