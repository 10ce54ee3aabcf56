/*
 * Pins down how paths are split and resolved, and how nodes are found, changed, copied, removed
 * and owned. Most tests build a small tree from markup, act on it and compare its Shape, a
 * one-line text of names, attributes, children and texts in braces, so an unwanted side effect
 * anywhere in the tree shows up. Some go through the COM methods and check the exact HRESULT as
 * well, since S_FALSE and S_OK tell callers different things. CallSlot bypasses the declared
 * interface to fix the binary layout.
 */
#include <gtest/gtest.h>

#include "com/module_lock.h"
#include "props/trees.h"

namespace kx::XMLParse {
namespace {

// Up to six digits make an index, with C prefixes for octal: 010 is 8, and 08 stops at the 8 and
// gives 0. Seven digits or a hexadecimal form make a selector instead. An unclosed selector loses
// its last character, so a[xyz gives xy, but an unclosed index such as a[12 stays whole. Empty
// parts count too, which gives ::a:: three.
TEST(Path, PartsAreNamesIndexesOrSelectors) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        int index;
        const wchar_t* selector;
        size_t parts;
    } kCases[] = {
        {L"a:b::c", L"a:b", 0, L"", 2},
        {L"::a::", L"", 0, L"", 3},
        {L"a:::b", L"a", 0, L"", 2},
        {L"a[010]::b", L"a", 8, L"", 2},
        {L"a[08]", L"a", 0, L"", 1},
        {L"a[]", L"a", 0, L"", 1},
        {L"a[12", L"a", 12, L"", 1},
        {L"a[123456]", L"a", 123456, L"", 1},
        {L"a[1234567]", L"a", 0, L"1234567", 1},
        {L"a[0x10]", L"a", 0, L"0x10", 1},
        {L"a[xyz::b", L"a", 0, L"xy", 2},
        {L"a[1]b", L"a[1]b", 0, L"", 1},
        {L"a[1]b[2]", L"a[1]b", 2, L"", 1},
        {L"a[x]:y]", L"a", 0, L"x]:y", 1},
        {L"a[x]]::b", L"a", 0, L"x]", 2},
    };
    for (const auto& [path, name, index, selector, parts] : kCases) {
        SCOPED_TRACE(testing::PrintToString(path));
        const PathItem item = PathParser(path).Next();
        EXPECT_EQ(std::wstring(item.name), name);
        EXPECT_EQ(item.index, index);
        EXPECT_EQ(std::wstring(item.selector), selector);
        EXPECT_EQ(CountPathItems(path), parts);
    }
}

// Names ignore case but a selector does not, so A finds a node and a[X] finds none. a::c fails
// although the second a has a c: a part without index or selector settles on the first match and
// the search never goes back. An empty path means the node itself, and [x] takes the first child
// with that id whatever its name.
TEST(Path, FindsByNamePositionAndId) {
    const XMLNodePtr root = Tree(L"<r>text<b id=x>0</b><a>1</a><a id=x>2<c>3</c></a></r>");
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"A", L"1"},   {L"a[1]", L"2"}, {L"a[2]", L"-"}, {L"a[x]::c", L"3"},
        {L"[x]", L"0"}, {L"a[X]", L"-"}, {L"a::c", L"-"}, {L"", L"text"},
    };
    for (const auto& [path, text] : kCases) EXPECT_EQ(root->GetNodeText(path, L"-"), text) << path;
    EXPECT_FALSE(root->GetNode(L"[0]")) << "a path never reaches text";
    // The false makes the comparison of values ignore case, unlike the selector in a[X].
    EXPECT_EQ(root->FindChildByAttribute(L"id", L"X", false, L"a"), root->GetNode(L"a[1]"));

    const XMLNodePtr accented = root->GetNode(L"\u00C9cran[x]", Create::Yes);
    EXPECT_EQ(root->GetNode(L"\u00E9cran"), accented);
    EXPECT_EQ(root->GetNode(L"\u00E9cran[x]", Create::Yes), accented) << "a selector does not change what a name finds";
}

TEST(Path, CreatesOneNodeForEachMissingPart) {
    const XMLNodePtr root = CreateNode(L"r");
    EXPECT_EQ(root->NodesGet(B(L"a::b"), FALSE, nullptr), kNotFound);
    EXPECT_FALSE(root->SetAttributeByPath(L"a::v", 1, Create::No));
    // An index that is not there creates one node, not four, while a selector becomes the id of
    // the new node.
    EXPECT_EQ(root->NodesGet(B(L"a[3]::b[x]"), TRUE, nullptr), S_OK);
    EXPECT_EQ(root->AttributesIntSet(B(L"a::b[x]::v"), 7), S_OK);
    // NodesAdd appends a new last node even though b[x] exists, and the selector does not become
    // its id.
    EXPECT_EQ(root->NodesAdd(B(L"a::b[x]"), B(L"t"), nullptr), S_OK);
    EXPECT_EQ(Shape(root), L"r(a(b id='x' v='7'()b({t})))");
}

TEST(Node, AnswersItsThreeInterfacesAndLocksTheModule) {
    const ULONG locks = GetLockCount();
    XMLNodePtr node = CreateNode();
    EXPECT_EQ(Query<IMAttributes>(node.Get()).Get(), node.Get());
    EXPECT_EQ(Query<IMNode>(node.Get()).Get(), node.Get());
    EXPECT_EQ(Query<IUnknown>(node.Get()).Get(), node.Get());
    EXPECT_FALSE(Query<IStream>(node.Get()));
    node->AddNode(L"a::b");
    // The root, a and b hold one module lock each. Releasing the root must give back all three,
    // because nothing else owns the children.
    EXPECT_EQ(GetLockCount(), locks + 3);
    node.Release();
    EXPECT_EQ(GetLockCount(), locks);
}

template <class Result = HRESULT, class... Arguments>
Result CallSlot(IMNode* _node, size_t _slot, Arguments... _arguments) {
    using Method = Result (*)(IMNode*, Arguments...);
    // A COM object starts with a pointer to its method table, which is indexed here from 0; slots
    // 0 to 2 belong to IUnknown. Arguments go with the types written at the call, without
    // conversion to the declared parameters, so a double must be written as 2.5 and never as 2.
    // The plain function type fits where, as on 64-bit Windows, methods and free functions share
    // one calling convention.
    return (*reinterpret_cast<Method* const*>(_node))[_slot](_node, _arguments...);
}

// Compiled clients call by slot number, so inserting, removing or reordering virtual methods makes
// them reach the wrong one. The calls build on each other: slot 17 lists what slots 9 and 10
// stored, and slot 36 empties the node before slot 38 writes it.
TEST(Node, MethodsStandInTheirSlots) {
    const XMLNodePtr root = Tree(L"<r><attributes_info><v default=d><o>t</o></v></attributes_info></r>");
    IMNode* node = root.Get();
    CComBSTR text;
    double number = 0;
    EXPECT_EQ(CallSlot(node, 9, L"i", 5), S_OK);
    EXPECT_EQ(CallSlot(node, 10, L"d", 2.5), S_OK);
    EXPECT_EQ(CallSlot(node, 15, L"d", &number), S_OK);
    EXPECT_EQ(number, 2.5);
    EXPECT_EQ(CallSlot(node, 17, text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L" i='5' d='2.5'");
    EXPECT_EQ(CallSlot(node, 23, L"v", L"o", L"", text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"t");
    EXPECT_EQ(CallSlot(node, 24, text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"r");
    EXPECT_EQ(CallSlot(node, 36, TRUE), S_OK);
    EXPECT_EQ(CallSlot(node, 38, text.Put(), 0), S_OK);
    EXPECT_EQ(text.Str(), L"<r/>");
    EXPECT_EQ(CallSlot(node, 40), E_NOTIMPL);
    EXPECT_EQ(CallSlot(node, 41, L"key", text.Put()), S_FALSE);
    // This slot returns a pointer rather than an HRESULT, so the result type has to be given.
    EXPECT_EQ(CallSlot<void*>(node, 42), node);
}

// A missing place for the result gives E_POINTER; a missing, empty or out-of-range input gives
// E_INVALIDARG. Where both are wrong, as with index -1 and no place for the result, the input
// decides. The final Shape shows that no refused call changed the node.
TEST(Node, RefusesMissingArguments) {
    const XMLNodePtr node = Tree(L"<r v=1><a/></r>");
    for (const HRESULT result :
         {node->AttributesStringGet(B(L"v"), nullptr), node->AttributesIntGet(B(L"v"), nullptr),
          node->AttributesMultipleGet(nullptr), node->AttributesClone(nullptr), node->AttributesInfoGetCount(nullptr),
          node->AttributesInfoGetByIndex(0, nullptr), node->NodeNameGet(nullptr), node->NodeValueGet(nullptr),
          node->NodesGetCount(nullptr), node->NodeXMLGet(nullptr, 0), node->NodeClone(nullptr),
          node->NodeInfoGet(nullptr, nullptr), node->GetNode(L"a")->NodeParentGet(nullptr)}) {
        EXPECT_EQ(result, E_POINTER);
    }
    for (const HRESULT result :
         {node->AttributesMultipleSet(nullptr, 2), node->AttributesCopyFrom(nullptr, 2), node->NodeNameSet(B(L"")),
          node->NodesAdd(nullptr, nullptr, nullptr), node->NodesGet(B(L""), TRUE, nullptr), node->NodesRemove(nullptr),
          node->AttributesInfoGet(nullptr, 0, nullptr), node->AttributesInfoGet(B(L"v"), 7, nullptr),
          node->AttributesInfoGet(B(L"v"), -1, nullptr), node->AttributesInfoGetByIndex(-1, nullptr),
          node->AttributesOptionInfoGet(B(L"v"), nullptr, nullptr, nullptr)}) {
        EXPECT_EQ(result, E_INVALIDARG);
    }
    EXPECT_EQ(Shape(node), L"r v='1'(a())");
}

TEST(Node, HostsListOnlyElementsOtherThanTheSchema) {
    const XMLNodePtr node = Tree(L"<r><attributes_info/>t<a/><b/></r>");
    int count = 0;
    EXPECT_EQ(node->NodesGetCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // A negative index is taken as 0, but one past the end is refused below.
    for (const auto& [index, expected] : {std::pair(0, L"a"), {1, L"b"}, {-5, L"a"}}) {
        CComBSTR name;
        CComPtr<IMNode> child;
        EXPECT_EQ(node->NodesGetByIndex(index, name.Put(), child.Put()), S_OK);
        EXPECT_EQ(name.Str(), expected);
        EXPECT_EQ(child.Get(), node->GetNode(expected).Get());
    }
    EXPECT_EQ(node->NodesGetByIndex(2, nullptr, nullptr), kBadIndex);
}

TEST(Node, ChildrenAreFoundByPositionByNameAndAtAnyDepth) {
    const XMLNodePtr node = Tree(L"<r>t<p>1<p>2</p></p><q><P>3</P></q><p>4</p></r>");
    EXPECT_EQ(node->GetChildrenCount(), 4);
    EXPECT_EQ(node->GetChildrenCount(L"P"), 2);
    EXPECT_EQ(Shape(node->GetChild(0)), L"{t}");
    // Without a name, -1 in GetChild and a position past the end in GetChildByName both give the
    // last child. With a name there is no such fallback, as the two checks after the loop show.
    for (const XMLNodePtr& last : {node->GetChild(-1), node->GetChildByName(9, {}), node->GetChildByName(1, L"p")}) {
        EXPECT_EQ(Shape(last), L"p({4})");
    }
    EXPECT_FALSE(node->GetChildByName(2, L"p"));
    EXPECT_FALSE(node->GetChildByName(-1, L"p"));
    EXPECT_FALSE(CreateNode()->GetChild(0));

    std::wstring texts;
    // Matches come in document order, including those inside another match: the p with text 2 lies
    // within the p with text 1.
    for (const XMLNodePtr& found : node->CollectNodes(L"p")) texts += found->GetText();
    EXPECT_EQ(texts, L"1234");
}

// Each pair hashes alike: the hash sets bit 0x20 of each character's low byte.
TEST(Node, NamesThatOnlyHashAlikeAreDifferentNames) {
    // For example, k is 0x6B, and 0x044B has the low byte 0x4B, which becomes 0x6B with the bit
    // set. A lookup must therefore compare the names after the hashes agree.
    const std::pair<const wchar_t*, const wchar_t*> kAlike[] = {
        {L"k", L"\x044B"}, {L"@", L"`"}, {L"^", L"~"}, {L"_", L"\x7F"}};
    const XMLNodePtr node = CreateNode(L"r");
    for (const auto& [first, second] : kAlike) {
        EXPECT_TRUE(node->SetAttribute(first, 1));
        EXPECT_TRUE(node->SetAttribute(second, 2));
        EXPECT_EQ(node->GetAttribute<int>(first), 1);
        EXPECT_EQ(node->GetAttribute<int>(second), 2);
    }
    EXPECT_EQ(node->AttributesCount(), 8);

    for (const wchar_t* name : {L"^", L"~", L"_[main]", L"\x7F[main]", L"_[main]"}) {
        std::ignore = node->GetNode(name, Create::Yes);
    }
    // Five requests make four nodes, because the second _[main] finds the first one.
    EXPECT_EQ(node->GetChildrenCount(), 4);
    EXPECT_EQ(node->GetChildrenCount(L"~"), 1);
    EXPECT_EQ(node->GetNode(L"\x7F[main]")->GetName(), L"\x7F");
}

TEST(Node, PathNamesTheNodesBelowTheRootOrAnAncestor) {
    const XMLNodePtr root = Tree(L"<r top=1><a><b/><b v=1/></a></r>");
    const XMLNodePtr node = root->GetNode(L"a::b[1]");
    CComBSTR path;
    node->NodePathGet(path.Put(), nullptr);
    // The path carries no index, so it does not tell this second b from the first.
    EXPECT_EQ(path.Str(), L"a::b");
    node->NodePathGet(path.Put(), root->GetNode(L"a").Get());
    EXPECT_EQ(path.Str(), L"b");
    EXPECT_EQ(root->NodePathGet(path.Put(), nullptr), S_OK);
    // The root has no names to list, which counts as success with a null string.
    EXPECT_EQ(path.Get(), nullptr);
    EXPECT_EQ(node->GetAttributeFullName(0), L"a::b::v");
    EXPECT_EQ(root->GetAttributeFullName(0), L"top");
    EXPECT_EQ(node->GetRoot(), root);
}

TEST(Node, RenamedNodeKeepsItsPlaceAmongItsNewNamesakes) {
    const XMLNodePtr root = Tree(L"<r><a>1</a><b>2</b></r>");
    // Setting the name a node already has reports false.
    EXPECT_FALSE(root->GetNode(L"a")->SetName(L"a"));
    EXPECT_EQ(root->GetNode(L"a")->NodeNameSet(B(L"B")), S_OK);
    EXPECT_FALSE(root->GetNode(L"a"));
    // Positions among namesakes follow the order of the children, not the order of naming: the
    // renamed node stands first and pushes the old b to b[1].
    EXPECT_EQ(Shape(root->GetNode(L"b")), L"B({1})");
    EXPECT_EQ(Shape(root->GetNode(L"b[1]")), L"b({2})");
}

TEST(Node, TextIsTheFirstTextChild) {
    const XMLNodePtr node = Tree(L"<r><e/></r>");
    CComBSTR text;
    EXPECT_EQ(node->NodeValueGet(text.Put()), S_OK);
    EXPECT_EQ(text.Get(), nullptr);
    node->NodeValueSet(B(L"x"));
    node->AddNode(L"f");
    node->AppendText(L"y");
    node->AppendText(L"z");
    node->NodeValueSet(B(L"new"));
    // Setting the value replaces the first text or, if there is none, appends one, here after e. y
    // starts a new text because the last child is f, and z joins it.
    EXPECT_EQ(Shape(node), L"r(e(){new}f(){yz})");
    node->NodeValueGet(text.Put());
    EXPECT_EQ(text.Str(), L"new");
}

// The texts on both sides of a removed node are joined only if neither is the first or last child.
// Otherwise two text nodes stay side by side, so code that walks the children must expect
// neighbouring texts.
TEST(Node, RemovalJoinsTextOnlyAwayFromTheEnds) {
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"<r><a/>1<e/>2<b/></r>", L"r(a(){12}b())"},
        {L"<r>1<e/>2<b/></r>", L"r({1}{2}b())"},
        {L"<r><a/>1<e/>2</r>", L"r(a(){1}{2})"},
    };
    for (const auto& [xml, shape] : kCases) {
        const XMLNodePtr node = Tree(xml);
        EXPECT_EQ(node->NodesRemove(B(L"e")), S_OK);
        EXPECT_EQ(node->NodesRemove(B(L"e")), S_FALSE);
        EXPECT_EQ(Shape(node), shape);
    }
}

// The caller's pointer keeps the node alive with its attributes and children, but its link to the
// parent must be cleared however it leaves, even when the root itself is destroyed. A link left
// behind would point to freed memory.
TEST(Node, NodeThatLeftItsTreeHasNoParent) {
    void (*const kWaysOut[])(XMLNodePtr&) = {
        [](XMLNodePtr& _root) { _root->RemoveNode(L"a"); },
        [](XMLNodePtr& _root) { _root->NodesRemoveAll(FALSE); },
        [](XMLNodePtr& _root) { _root->LoadXML(L"<r><a/></r>"); },
        [](XMLNodePtr& _root) { _root.Release(); },
    };
    for (const auto leave : kWaysOut) {
        XMLNodePtr root = Tree(L"<r><a v=1><b/></a></r>");
        const XMLNodePtr node = root->GetNode(L"a");
        leave(root);
        CComPtr<IMNode> parent;
        EXPECT_EQ(node->NodeParentGet(parent.Put()), S_FALSE);
        EXPECT_EQ(node->NodeRemove(), S_FALSE);
        EXPECT_EQ(Shape(node), L"a v='1'(b())");
    }
}

// Unlike removal through the parent, NodeRemove also clears the node's attributes, children and
// attached objects; only the name stays. Object names ignore case, a second Add under the same
// name is refused, and asking for another type gives that type's empty value.
TEST(Node, RemovingItselfEmptiesItAndDropsItsObjects) {
    const XMLNodePtr root = Tree(L"<r><a v=1><b/></a></r>");
    const XMLNodePtr node = root->GetNode(L"a");
    const XMLNodePtr object = CreateNode();
    EXPECT_TRUE(node->Objects().Add(L"counters", object));
    EXPECT_FALSE(node->Objects().Add(L"Counters", CreateNode()));
    EXPECT_EQ(node->Objects().Find<XMLNodePtr>(L"COUNTERS"), object);
    EXPECT_EQ(node->Objects().Find<int>(L"counters"), 0);

    EXPECT_EQ(node->NodeRemove(), S_OK);
    EXPECT_EQ(Shape(root), L"r()");
    EXPECT_EQ(Shape(node), L"a()");
    EXPECT_FALSE(node->Objects().Find<XMLNodePtr>(L"counters"));
}

TEST(Node, CloneIsDetachedAndIndependent) {
    const XMLNodePtr root = Tree(L"<r><cfg x=1>a<e/>b<sub y=2/></cfg></r>");
    root->RemoveNode(L"cfg::e");
    CComPtr<IMNode> copy;
    ASSERT_EQ(root->GetNode(L"cfg")->NodeClone(copy.Put()), S_OK);
    const XMLNodePtr clone = static_cast<XMLNodeImpl*>(copy.Get());
    root->SetAttributeByPath(L"cfg::sub::y", 3);
    // Removing e left a and b as separate texts, since a is the first child; the copy joins them
    // into ab.
    EXPECT_EQ(Shape(clone), L"cfg x='1'({ab}sub y='2'())");
    EXPECT_FALSE(clone->GetParent());
    EXPECT_EQ(clone->GetNode(L"sub")->GetParent(), clone);
}

TEST(Node, CanBeCopiedIntoItsOwnDescendant) {
    const XMLNodePtr root = Tree(L"<r v=1><a old=1><b/></a></r>");
    EXPECT_EQ(root->CopyInto(*root, false), -1);
    EXPECT_EQ(root->CopyInto(*root->GetNode(L"a"), false), 2);
    // The target lies within the source, so the source must be read in full before the target is
    // emptied. The inner a still has old and b, the state before the call, and the copy does not
    // go on into itself.
    EXPECT_EQ(Shape(root), L"r v='1'(a v='1'(a old='1'(b())))");
}

}  // namespace
}  // namespace kx::XMLParse
