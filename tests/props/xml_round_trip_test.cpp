// What the tree writes as XML, it reads back as the same tree.
#include <gtest/gtest.h>

#include "props/campaign.h"
#include "props/trees.h"
#include "props/xml_scanner.h"

namespace kx::XMLParse {
namespace {

// Every name, value and text exactly as it is, unlike the attribute list form of Shape.
std::wstring Exact(const XMLNodePtr& _node) {
    if (_node->IsText()) return L"{" + _node->GetValue() + L"}";
    std::wstring dump = _node->GetName() + L"[";
    // The length goes before each value, so a value that itself holds = or ; can't make two
    // different trees look alike: v='ab' gives v=2:ab; in the dump.
    for (const NamedText& attribute : _node->GetAttributes()) {
        dump += attribute.name + L'=' + std::to_wstring(attribute.text.size()) + L':' + attribute.text + L';';
    }
    dump += L"](";
    for (const XMLNodePtr& child : _node->GetChildren()) dump += Exact(child);
    return dump + L')';
}

XMLNodePtr ReadBack(const XMLNodePtr& _node) {
    // The copy starts without the name of the original, so the name too has to come from the XML.
    XMLNodePtr copy = CreateNode();
    EXPECT_EQ(copy->LoadXML(_node->GetXML()), S_OK);
    return copy;
}

TEST(XmlRoundTrip, ControlCharactersAndQuotesGoByNumber) {
    const XMLNodePtr node = CreateNode(L"r");
    // Built from single characters, because a literal would end at the null in the middle.
    const std::wstring awkward{L'\t', L'a', L'\0', L'b', L'\r', L'\n', L'\x1F', L' ', L'\xFEFF'};
    node->SetAttribute(L"v", awkward);
    node->SetAttribute(L"q", L"it's \"x\" &#65;");
    node->AddNode(L"t", awkward);
    // A text of blanks alone is dropped when read, so this one survives only if its space is
    // written by number.
    node->AddNode(L"blank", L" ");
    node->AddNode(L"s")->SetAttribute(L"w", L"\tx\t");
    node->AppendText(L"\tlast\t");

    const std::wstring xml = node->GetXML();
    SCOPED_TRACE(testing::PrintToString(xml));
    EXPECT_EQ(xml.find(L'\0'), xml.npos);
    // Inside quotes the space and U+FEFF stay as they are. In element text, two checks further
    // down, U+FEFF is written as &#65279; instead.
    EXPECT_NE(xml.find(L"v='&#9;a&#0;b&#13;&#10;&#31; \xFEFF'"), xml.npos);
    // A value with both kinds of quote goes in double quotes, and the inner ones are written by
    // number. The ampersand before # is written as &#38; as well, or &#65; would be read back as
    // the letter A.
    EXPECT_NE(xml.find(L"q=\"it's &#34;x&#34; &#38;#65;\""), xml.npos);
    EXPECT_NE(xml.find(L"<t>&#9;a&#0;b&#13;&#10;&#31; &#65279;</t>"), xml.npos);
    EXPECT_NE(xml.find(L"<blank>&#32;</blank>"), xml.npos);
    EXPECT_EQ(Exact(ReadBack(node)), Exact(node));
}

TEST(XmlRoundTrip, ReferenceByNumberStandsForOneCharacterOfAnyKind) {
    // A reference without digits yields nothing, and the character that stops it is lost too: both
    // the semicolon in &#; and the z in &#xz disappear. Two plain spaces decode to an empty text,
    // while &#32; keeps its space.
    const std::pair<std::wstring_view, std::wstring> kCases[] = {
        {L"a&#0;b", std::wstring{L'a', L'\0', L'b'}},
        {L"&#x0;&#9;", std::wstring{L'\0', L'\t'}},
        {L"&#32;", L" "},
        {L"a&#;b&#xz", L"ab"},
        {L"  ", L""},
    };
    for (const auto& [text, decoded] : kCases)
        EXPECT_EQ(DecodeText(text), decoded) << testing::PrintToString(std::wstring(text));

    // In an attribute value only complete references by number are decoded. The 13 characters are
    // the null, A, the four of &lt;, the four of &#65 and the three of &#; that stay as written.
    // The null is added as a character of its own, since it would cut a literal short.
    const std::wstring expected = std::wstring(L"a[v=13:") + L'\0' + L"A&lt;&#65&#;;]({x" + L'\0' + L"y})";
    EXPECT_EQ(Exact(Tree(L"<a v='&#0;&#x41;&lt;&#65&#;'>x&#0;y</a>")), expected);
}

TEST(XmlRoundTrip, NamesThatCannotBeWrittenAreRefusedAndLeaveNoTrace) {
    // Besides names with markup or separator characters, br and tab are refused in any case of
    // letters: the reader gives these two a meaning of their own.
    const wchar_t* const kElementNames[] = {L"",     L"a b",   L"a>b",      L"a/b",     L"a=b", L"a'b",
                                            L"a\"b", L"a\x01", L"![CDATA[", L"!--",     L"?x",  L"a,b",
                                            L"a;b",  L"a<b",   L"a\\b",     L"a\xFEFF", L"br",  L"TaB"};
    const wchar_t* const kAttributeNames[] = {L"a b", L"a>b", L"a=b", L"a'b", L"\"", L"a\tb", L"a\x01", L"a\xFFFF"};
    const XMLNodePtr node = Tree(L"<r><c/></r>");
    const std::wstring before = Exact(node);
    const XMLNodePtr child = node->GetNode(L"c");
    for (const wchar_t* name : kElementNames) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(child->SetName(name));
        EXPECT_EQ(child->NodeNameSet(const_cast<BSTR>(name)), E_INVALIDARG);
        // The bad name stands behind a good one that doesn't exist yet. If new were created before
        // the whole path had been checked, the comparison at the end would find it.
        EXPECT_FALSE(node->GetNode(L"new::" + std::wstring(name) + L"::x", Create::Yes));
        EXPECT_FALSE(node->AddNode(L"new::" + std::wstring(name)));
        EXPECT_FALSE(node->SetAttributeByPath(L"new::" + std::wstring(name) + L"::v", 1));
    }
    // The explicit length of 3 carries the null into the name; without it the name would be a
    // plain a and be accepted.
    EXPECT_FALSE(node->SetAttribute(std::wstring_view(L"a\0b", 3), 1));
    for (const std::wstring_view name : kAttributeNames) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(node->SetAttribute(name, 1));
        EXPECT_FALSE(node->SetAttributeByPath(L"new::" + std::wstring(name), 1));
        // A refused increment still returns the amount passed in, but stores nothing.
        EXPECT_EQ(node->IncrementAttribute(name, 5), 5);
        EXPECT_EQ(node->AttributesStringSet(const_cast<BSTR>((L"new::" + std::wstring(name)).c_str()), B(L"v")),
                  E_INVALIDARG);
    }
    // The first pair is valid on its own, yet x=1 must not stay behind when the second is refused.
    // The same holds for PutValue below.
    EXPECT_EQ(node->SetAttributesFromText(L"x=1 a'b=2"), E_INVALIDARG);
    EXPECT_EQ(node->PutValue(L"x=1 new::!x::v=1"), E_INVALIDARG);
    // One comparison covers all the refusals above, so calls that do change the tree have to come
    // after it.
    EXPECT_EQ(Exact(node), before);

    EXPECT_TRUE(node->SetAttribute(L"", 1)) << "an empty name is written =''";
    // Attribute names are looser than element names: the slash, <, &, ! and ? are allowed in them.
    EXPECT_TRUE(node->SetAttributeByPath(L"c::\xE9/<&!?", 2));
    EXPECT_TRUE(node->GetNode(L"c::x.y-z:\xC9", Create::Yes));
    EXPECT_EQ(Exact(ReadBack(node)), Exact(node));
}

// A tag that a set would refuse to name a node is read as text, and only as the first element is it refused.
TEST(XmlRoundTrip, TagsThatNoNodeMayBeNamedAreReadAsText) {
    // When the first tag is refused as a name, Element mode fails, while ContentsOnly keeps the
    // tag as text under r. Further inside, the opening tag stays as text in either mode, and the
    // closing tag </a\x01> vanishes, so y and z join. BR and Tab are lowered to br and tab.
    const struct {
        std::wstring_view text;
        LoadMode mode;
        std::wstring shape;  // "none" when the read fails
    } kCases[] = {
        {L"<a><'''=>c", LoadMode::Element, L"a({<'''=>c})"},
        {L"<j><\xFFFF!--", LoadMode::Element, L"j({<\xFFFF!--})"},
        {L"<\xFEFF?", LoadMode::Element, L"none"},
        {L"<\xFEFF?", LoadMode::ContentsOnly, L"r({<\xFEFF?})"},
        {L"<r>x<a\x01 v='1'>y</a\x01>z<!x/><b/></r>", LoadMode::Element, L"r({x<a\x01 v='1'>yz<!x/>}b())"},
        {L"<r><BR><Tab/></r>", LoadMode::Element, L"r(br()tab())"},
    };
    for (const auto& [text, mode, shape] : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        // The name r shows which mode was at work: Element replaces it with the name that was
        // read, ContentsOnly leaves it.
        const XMLNodePtr node = CreateNode(L"r");
        const HRESULT result = node->LoadXML(text, mode);
        EXPECT_EQ(result, shape == L"none" ? E_INVALIDARG : S_OK);
        if (FAILED(result)) continue;
        EXPECT_EQ(Shape(node), shape);
        EXPECT_EQ(Exact(ReadBack(node)), Exact(node));
    }
}

// Samples of what the module keeps in its trees.
constexpr std::wstring_view kSampleTrees[] = {
    L"<m-props cc_line_sdi='9' output.buffer_min='3' ref-in='freerun' multiformat='true' aja.ip_config=''/>",
    L"<r><attributes_info inherit='1'><v select_from='w'/><w><o>t</o></w></attributes_info></r>",
    L"<a x='1' y='2'>t &lt; &#x41;<b id='k'>z</b><c/>u</a>",
    L"<anc><packet n='1' did='0x61'/><a>1</a>x<b>2</b></anc>",
};

// Changes the tree as the module's own calls do. A call that is refused must leave the tree as it was.
void Change(Campaign& _campaign, const XMLNodePtr& _root) {
    std::vector<XMLNodePtr> all = _root->CollectNodes({});
    // With the root added the list is never empty, so there is always a node to draw, even when
    // the sample has no child elements.
    all.push_back(_root);
    const XMLNodePtr& node = all[_campaign.Below(all.size())];
    // Taken from the root rather than from the chosen node, so that a trace left anywhere in the
    // tree is noticed.
    const std::wstring before = Exact(_root);
    bool done = true;
    switch (_campaign.Below(5)) {
    case 0: done = node->SetAttribute(_campaign.Text(5), _campaign.Text(12)); break;
    case 1:
        done = node->SetAttributeByPath(_campaign.ElementName() + L"::" + _campaign.Text(4), _campaign.Text(8));
        break;
    case 2: done = static_cast<bool>(node->AddNode(_campaign.ElementName(), _campaign.Text(8))); break;
    case 3: done = node->AppendText(_campaign.Text(10)); break;
    // The root is never renamed. Drawing it here counts as a refusal, and the comparison below
    // then holds trivially.
    default: done = node != _root && node->SetName(_campaign.ElementName());
    }
    if (!done) {
        EXPECT_EQ(Exact(_root), before) << "a refused call changed the tree";
    }
}

TEST(XmlRoundTrip, CampaignReadsBackEveryTreeThatItWrites) {
    Campaign campaign(20261229);
    // Stops at the first failure, whose trace shows the XML concerned, instead of repeating the
    // report thousands of times.
    for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
        const XMLNodePtr root = Tree(kSampleTrees[round % std::size(kSampleTrees)]);
        // From none to five changes are made, so some rounds test a sample as it stands.
        for (size_t changes = campaign.Below(6); changes > 0; --changes) Change(campaign, root);
        const std::wstring xml = root->GetXML();
        SCOPED_TRACE(testing::PrintToString(xml));
        EXPECT_EQ(Exact(ReadBack(root)), Exact(root));
    }
}

// Tags that no node may be named: read as text, and refused as the first element.
constexpr std::wstring_view kHostileTags[] = {L"<'''=>", L"<\xFEFF?>", L"<\xFFFF!--/>", L"<a\x01 v='1'>"};

// Whatever text is read, the tree can be written, and what is written reads back as the same tree.
TEST(XmlRoundTrip, CampaignReadsAnyTextIntoATreeThatReadsBackTheSame) {
    Campaign campaign(20261230);
    int read = 0;
    for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
        // The round modulo 3 picks the start: 0 opens with <r>, 1 with a hostile tag, 2 with
        // nothing. The mode alternates by parity, so six rounds in a row cover every pairing;
        // round 1 reads a hostile start as contents, round 4 as an element.
        const bool hostileStart = round % 3 == 1;
        std::wstring text(round % 3 == 0 ? L"<r>" : L"");
        if (hostileStart) text = kHostileTags[campaign.Below(std::size(kHostileTags))];
        text += campaign.Markup(12);
        SCOPED_TRACE(testing::PrintToString(text));
        const XMLNodePtr node = CreateNode(L"r");
        const LoadMode mode = round % 2 == 0 ? LoadMode::Element : LoadMode::ContentsOnly;
        const HRESULT result = node->LoadXML(text, mode);
        if (hostileStart && mode == LoadMode::Element) {
            EXPECT_EQ(result, E_INVALIDARG) << "a text was read whose first element no node may be named";
            // The refused read has to leave the new node with its name and without contents.
            EXPECT_EQ(Exact(node), L"r[]()");
        }
        // Random markup may hold no element at all and is then refused, which is no failure of the
        // round trip.
        if (result != S_OK) continue;
        ++read;
        SCOPED_TRACE(testing::PrintToString(node->GetXML()));
        EXPECT_EQ(Exact(ReadBack(node)), Exact(node));
    }
    // Guards against a test that passes because it skips nearly everything. The hostile starts in
    // Element mode make up 3,333 of the rounds, so at most 16,667 can be read.
    EXPECT_GT(read, 10'000) << "too few texts were read to show anything";
}

}  // namespace
}  // namespace kx::XMLParse
