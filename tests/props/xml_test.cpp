#include <gtest/gtest.h>

#include "props/trees.h"
#include "props/xml_scanner.h"
#include "support/guarded_buffer.h"

namespace kx::XMLParse {
namespace {

TEST(XmlReader, TakesWhatItUnderstandsAndSkipsTheRest) {
    // Element names are lowered, while an attribute keeps its first spelling and takes the last
    // value: Attr=1 followed by attr="x>y" gives Attr='x>y'. An attribute without a value is
    // dropped. Tabs and line breaks at the edges of a text go, but plain spaces beside other text
    // stay; inside, each such character becomes a space, so \r\n gives two. A closing tag that
    // doesn't match the open element is skipped, which leaves c inside the unclosed b.
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"\xFEFF<?xml v='>'?></x>junk<Root Attr=1 attr=\"x>y\" flag/>", L"root Attr='x>y'()"},
        {L"<a>x<!-- <b> -->y</a><c/>", L"a({xy})"},
        {L"<a> x <b/> y </a>", L"a({ x }b(){ y })"},
        {L"<a>\r\n\t<b/>\r\n  </A >", L"a(b())"},
        {L"<a>\tx\r\ny\n</a>", L"a({x  y})"},
        {L"<a>1 &lt; 2 &amp;&amp; 3 &gt; 2 &x</a>", L"a({1 < 2 && 3 > 2 x})"},
        {L"<a>&#65;&#x42;&#0101;&apos;&quot;&copy;&reg;</a>", L"a({ABA'\"\xA9\xAE})"},
        {L"<a>&nbsp;</a>", L"a({ })"},
        {L"<a v='&lt;'/>", L"a v='&lt;'()"},
        {L"<a><![CDATA[it's &lt; <b>]]>!</a>", L"a({it's < <b>!})"},
        {L"<a><![CDATA[a[b]]></a>", L"a({b})"},
        {L"<![CDATA[x]]>", L"({x})"},
        {L"<a><![CDATA[abcde", L"a({ab})"},
        {L"<a><b>t</a><c/>", L"a(b({t}c()))"},
        {L"<a><br x=1>text</br></a>", L"a(br(){text}br())"},
        {L"<a>one<>two</a>", L"a({two})"},
        {L"<a>x<!-- open", L"a({x<!-- open})"},
        {L"<a><b x=12", L"a(b x='1'())"},
        {L"<a -->t</a>", L"a({t})"},
    };
    for (const auto& [xml, shape] : kCases) EXPECT_EQ(Shape(Tree(xml)), shape) << xml;
}

TEST(XmlReader, ReferenceCutShortStopsAtTheEndOfTheText) {
    const std::pair<std::wstring_view, const wchar_t*> kCases[] = {
        {L"x&l", L"x<"}, {L"x&am", L"x&"}, {L"x&#", L"x"}, {L"x&#x", L"x"}, {L"x&#65", L"xA"}, {L"x&", L"x"},
    };
    for (const auto& [text, decoded] : kCases) {
        const test::GuardedBuffer<wchar_t> guarded(text);
        // The length alone marks the end, so a reference must not look beyond it for its
        // semicolon. Digits read so far still count: &#65 gives A, while &# gives nothing.
        EXPECT_EQ(DecodeText({guarded.Span().data(), text.size()}), decoded);
    }
}

TEST(XmlReader, ModeDecidesTheNameAndTheParentFollowsIt) {
    const XMLNodePtr root = Tree(L"<r><m old=1><old/></m></r>");
    const XMLNodePtr node = root->GetNode(L"m");
    // FALSE keeps the name m but replaces attributes and children, so old and its attribute are
    // gone.
    EXPECT_EQ(node->NodeXMLSet(B(L"<a x=1><b/></a>"), FALSE), S_OK);
    EXPECT_EQ(Shape(root), L"r(m x='1'(b()))");
    EXPECT_EQ(root->GetNode(L"m::b")->GetPath(), L"m::b");

    // The stray closing tag doesn't end the contents: q after it is still read.
    EXPECT_EQ(node->LoadXML(L"t<p/></m><q/>", LoadMode::ContentsOnly), S_OK);
    EXPECT_EQ(Shape(node), L"m({t}p()q())");

    EXPECT_EQ(node->NodeXMLSet(B(L"<a>t</a>"), TRUE), S_OK);
    EXPECT_EQ(Shape(root->GetNode(L"a")), L"a({t})");
    // The parent has to find the node under its new name and no longer under the old one.
    EXPECT_FALSE(root->GetNode(L"m"));
}

TEST(XmlReader, TextWithoutAnElementEmptiesTheNodeButNoTextDoesNot) {
    const XMLNodePtr node = Tree(L"<a x=1>t</a>");
    EXPECT_EQ(node->NodeXMLSet(nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(Shape(node), L"a x='1'({t})");
    // Unlike the null above, a text without an element fails only after the attributes and
    // contents have been cleared; the name stays.
    EXPECT_EQ(node->NodeXMLSet(B(L"plain"), TRUE), E_INVALIDARG);
    EXPECT_EQ(Shape(node), L"a()");
}

TEST(XmlReader, PutValueTellsXmlPairsAndTextApart) {
    // Pairs are added to what the node has, and a path creates the child s. XML with an attribute
    // replaces the node, name included, but a bare <a/> or a quoted pair is stored as text. A pair
    // without a value fails and changes nothing, while an empty value clears the node.
    const struct {
        const wchar_t* value;
        HRESULT result;
        const wchar_t* shape;
    } kCases[] = {
        {L"a=1 s::b='<x y>'", S_OK, L"n k='0' a='1'(s b='<x y>'())"},
        {L"<a/>", S_OK, L"n k='0'({<a/>})"},
        {L"'a=1'", S_OK, L"n k='0'({'a=1'})"},
        {L"<a x='1'/>", S_OK, L"a x='1'()"},
        {L"a=", E_FAIL, L"n k='0'()"},
        {L"", S_OK, L"n()"},
    };
    for (const auto& [value, result, shape] : kCases) {
        const XMLNodePtr node = Tree(L"<n k=0/>");
        EXPECT_EQ(node->PutValue(value), result) << value;
        EXPECT_EQ(Shape(node), shape);
    }
}

TEST(XmlWriter, LaysOutPlainAndMarkupText) {
    // Plain puts children on lines of their own, yet an element with nothing but text stays on one
    // line. In Markup the p that begins with text is left unbroken, while div and anc, which begin
    // with an element, are broken and indented.
    const struct {
        Layout layout;
        const wchar_t* read;
        const wchar_t* written;
    } kCases[] = {
        {Layout::Plain, L"<a v='<&'>1 &lt; 2 &amp; '3' &gt; 2</a>", L"<a v='<&'>1 &lt; 2 &amp; '3' &gt; 2</a>"},
        {Layout::Plain, L"<a x=1>hi<b/><c><d>t</d></c></a>",
         L"<a x='1'>\r\n\thi\r\n\t<b/>\r\n\t<c>\r\n\t\t<d>t</d>\r\n\t</c>\r\n</a>"},
        {Layout::Markup, L"<p class=x>Hello<b c=1>world</b></p>", L"<p class='x'>Hello<b c='1'>world</b></p>"},
        {Layout::Markup, L"<div><span a=1/>x</div>", L"<div>\r\n\t<span a='1'/>\tx\r\n</div>"},
        {Layout::Markup, L"<anc><packet n=1/><a>1</a><b>2</b></anc>",
         L"<anc>\r\n\t<packet n='1'/>\r\n\t<a>1</a><b>2</b>\r\n</anc>"},
    };
    for (const auto& [layout, read, written] : kCases) EXPECT_EQ(Tree(read)->GetXML(layout), written);
}

TEST(XmlWriter, IndentsByAtMost64Tabs) {
    const std::wstring xml = Tree(Repeat(L"<a>", 70))->GetXML();
    // The innermost of the 70 elements lies 69 levels down. The line break in front of the 64 tabs
    // makes the match exact, so a 65th tab would fail it.
    EXPECT_NE(xml.find(L'\n' + Repeat(L"\t", 64) + L"<a/>"), xml.npos);
}

// Takes a limited number of bytes, and then reports the given result.
class SmallStream final : public IStream {
public:
    SmallStream(ULONG _room, HRESULT _result) : m_room(_room), m_result(_result) {}

    std::wstring taken;

    // The room limits each call by itself and isn't used up. The given result is returned even
    // when fewer bytes were taken, so a short write can come with S_OK. The caller must pass a
    // valid pointer for the count.
    STDMETHODIMP Write(const void* _data, ULONG _size, ULONG* _written) override {
        *_written = std::min(_size, m_room);
        taken.append(static_cast<const wchar_t*>(_data), *_written / sizeof(wchar_t));
        return m_result;
    }

    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    // The tests keep the stream on the stack, so references don't control its lifetime.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    ULONG m_room;
    HRESULT m_result;
};

TEST(XmlWriter, FailedOrShortStreamWriteIsAFailure) {
    const XMLNodePtr node = Tree(L"<a/>");
    SmallStream roomy(100, S_OK);
    EXPECT_EQ(node->SaveXML(&roomy, 1, true), S_OK);
    // The 1 gives one tab of indent, and true adds the closing null to the stream.
    EXPECT_EQ(roomy.taken, std::wstring(L"\t<a/>") + L'\0');

    // Four bytes are less than the four wide characters of <a/>, so the writer must notice the
    // short count behind the S_OK.
    SmallStream full(4, S_OK);
    EXPECT_EQ(node->SaveXML(&full, 0, false), STG_E_MEDIUMFULL);
    SmallStream broken(100, E_ACCESSDENIED);
    EXPECT_EQ(node->SaveXML(&broken, 0, false), E_ACCESSDENIED);
    EXPECT_EQ(node->SaveXML(nullptr, 0, false), E_INVALIDARG);
}

}  // namespace
}  // namespace kx::XMLParse
