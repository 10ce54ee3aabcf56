/*
 * Feeds deep, long and randomly damaged text to the node tree through its path, attribute-list and
 * XML entry points, and checks that the tree stays consistent. CheckedLevels walks a tree after
 * such calls and measures it, which confirms the 256-level limit from outside. Mutated damages
 * sample texts, and HasTextAs puts the result through the value parsers. The random sequence
 * starts from a fixed seed, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "com/module_lock.h"
#include "props/trees.h"
#include "support/guarded_buffer.h"

namespace kx::XMLParse {
namespace {

// Checks that parents and names agree throughout the tree, and gives its number of levels.
size_t CheckedLevels(const XMLNodePtr& _node) {
    // A node without element children counts as one level, so r(a(b())) gives 3. Text children
    // have their parent checked but add no level.
    size_t below = 0;
    for (const XMLNodePtr& child : _node->GetChildren()) {
        EXPECT_EQ(child->GetParent(), _node);
        if (child->IsText()) continue;
        EXPECT_GT(_node->GetChildrenCount(child->GetName()), 0);
        below = std::max(below, CheckedLevels(child));
    }
    return below + 1;
}

// PathOf(3) is n::n::n. _parts must be at least 1, because 0 would wrap around to a huge repeat
// count.
std::wstring PathOf(size_t _parts) {
    return Repeat(L"n::", _parts - 1) + L"n";
}

// The ways turn the number into text differently: an attribute path ends in the attribute's own
// name, for example, so it needs _n + 1 parts to make _n nodes.
TEST(HostileText, NoWayLeadsBelow256Levels) {
    // Each adds the given number of levels below the node.
    const std::function<HRESULT(XMLNodeImpl&, size_t)> kWays[] = {
        [](auto& _node, size_t _n) { return _node.NodesGet(PathOf(_n).data(), TRUE, nullptr); },
        [](auto& _node, size_t _n) { return _node.NodesAdd(PathOf(_n).data(), B(L"text"), nullptr); },
        [](auto& _node, size_t _n) { return _node.AttributesIntSet(PathOf(_n + 1).data(), 1); },
        [](auto& _node, size_t _n) {
            return _node.AttributesMultipleSet((L"a=1 " + PathOf(_n + 1) + L"=1").data(), 2);
        },
        [](auto& _node, size_t _n) { return _node.PutValue(PathOf(_n + 1) + L"=1"); },
        [](auto& _node, size_t _n) { return _node.NodeXMLSet((Repeat(L"<x>", _n) + L"<y/>").data(), TRUE); },
        [](auto& _node, size_t _n) { return _node.LoadXML(Repeat(L"<x>", _n), LoadMode::ContentsOnly); },
        [](auto& _node, size_t _n) {
            // The outermost x stands for the node copied into, so _n + 1 nested elements add _n
            // levels.
            return Tree(Repeat(L"<x>", _n + 1))->CopyInto(_node, true) < 0 ? E_INVALIDARG : S_OK;
        },
        [](auto& _node, size_t _n) {
            std::vector<XMLNodePtr> options;
            // The options lie below attributes_info and v, which already use two of the levels.
            return _node.SetAttributeOptions(L"v", std::vector{PathOf(_n - 2)}, {}, &options) ? S_OK : E_INVALIDARG;
        },
    };
    for (const auto& grow : kWays) {
        SCOPED_TRACE(&grow - kWays);
        const XMLNodePtr root = Tree(L"<r><a><b v=1><c/></b></a></r>");
        const XMLNodePtr third = root->GetNode(L"a::b");
        // b is on level 3, so 254 more levels would make 257, while 253 make exactly 256. The
        // refused call comes first on the same tree, to show that it leaves no half-built branch
        // behind.
        EXPECT_EQ(grow(*third, 254), E_INVALIDARG);
        EXPECT_EQ(Shape(root), L"r(a(b v='1'(c())))");
        EXPECT_EQ(grow(*third, 253), S_OK);
        EXPECT_EQ(CheckedLevels(root), 256U);
    }
}

// A reader that rescans needs hours for these, and runs into the suite's time limit.
TEST(HostileText, LongRepetitionsAreReadInOnePass) {
    for (const wchar_t* piece : {L"<!", L"<!--", L"<?", L"<?'?>", L"<b c='", L"<![CDATA[", L"<![[']]>'\"", L"<>",
                                 L"</x>", L"x<!---->", L"&#  ", L"&", L"<b -->", L"["}) {
        const std::wstring text = Repeat(piece, 200'000);
        const XMLNodePtr node = CreateNode();
        const HRESULT result = node->LoadXML(L"<a>" + text);
        EXPECT_EQ(result, std::wstring_view(piece) == L"<b -->" ? E_INVALIDARG : S_OK) << piece;
        EXPECT_FALSE(node->GetNode(text));
    }
    std::wstring wide = L"<a";
    // The names all differ. Comparing each new one with all those before it would take about 20
    // billion comparisons.
    for (int i = 0; i < 200'000; ++i) wide += L" v" + std::to_wstring(i) + L"=1";
    EXPECT_EQ(Tree(wide + L"/>")->AttributesCount(), 200'000);
}

std::wstring Mutated(std::mt19937& _random) {
    constexpr std::wstring_view kSeeds[] = {
        L"<?xml v='1'?><a x='1' y=\"2\">t &lt; &#x41;<!-- c --><b id=k><![CDATA[z]]></b><br/></a>",
        L"<r><attributes_info inherit=1><v select_from=w/><w><o>t</o></w></attributes_info></r>",
        L"a[010]::b[key]::c",
        L"a=1 s::b='x y' s[2]::c=\"z\"",
        L"-0x7FFFFFFFFFFFFFFFG",
        L"1e308%",
        L"2024-03-01 12:34:56.789",
        L"#F80(0.5)",
        L"{4F366002-473F-4AD5-A5C2-428FE0C8E03E}",
    };
    constexpr std::wstring_view kSharp = L"<>/!?-[]&#;:='\" \t\n09.x(h\xFEFF\xD800";
    const auto below = [&](size_t _limit) { return _random() % _limit; };
    std::wstring text(kSeeds[below(std::size(kSeeds))]);
    for (size_t edits = below(8); edits > 0; --edits) {
        // The position may equal the size, which erase, substr and insert accept as the end. The +
        // 1 also keeps the divisor above zero once the text is empty.
        const size_t at = below(text.size() + 1);
        switch (below(5)) {
        case 0: text.erase(at, below(4)); break;
        case 1: text.resize(at); break;
        // Up to five characters are repeated twice or, one time in twenty, 300 times, so a single
        // edit can add 1500 characters.
        case 2: text.insert(at, Repeat(text.substr(at, below(6)), below(20) == 0 ? 300 : 2)); break;
        case 3: text.insert(at, 1, static_cast<wchar_t>(_random())); break;
        default: text.insert(at, 1, kSharp[below(kSharp.size())]);
        }
    }
    return text;
}

template <class... T>
bool HasTextAs(std::wstring_view _text) {
    // Text that a type cannot read must still give a value that can be written. The fold stops at
    // the first type that writes nothing.
    return (!ValueToText(ValueFromText<T>(_text)).empty() && ...);
}

TEST(HostileText, MutatedTextAlwaysLeavesAUsableTree) {
    const ULONG locks = GetLockCount();
    std::mt19937 random(20240301);
    for (int round = 0; round < 5000 && !HasFailure(); ++round) {
        const std::wstring mutated = Mutated(random);
        SCOPED_TRACE(testing::PrintToString(mutated));
        const test::GuardedBuffer<wchar_t> guarded(mutated);
        const std::wstring_view text(guarded.Span().data(), mutated.size());

        const XMLNodePtr node = CreateNode(L"r");
        // Odd rounds read the text as an attribute list, even ones as XML. Whatever the result,
        // the calls below go on with the same node, so each meets what the earlier ones left.
        const HRESULT result = round % 2 ? node->PutValue(text) : node->LoadXML(text);
        EXPECT_TRUE(result == S_OK || result == E_INVALIDARG || result == E_FAIL);
        node->SetAttributesFromText(text, Merge::ReplaceExisting, Names::Paths);
        node->SetAttributeByPath(text, text);
        std::ignore = node->GetAttributeInfoText(L"v", InfoItem::Values);
        std::ignore = node->GetAttributeOption(L"v", text);
        node->AddNode(text, text);
        node->RemoveNode(text);
        EXPECT_TRUE((HasTextAs<bool, int, DWORD, int64_t, uint64_t, NumberWithUnit, double, GUID, FourCCValue, Color,
                               SYSTEMTIME>(text)));

        EXPECT_LE(CheckedLevels(node), kMaxLevels);
        EXPECT_FALSE(node->GetXML(Layout::Markup).empty());
        EXPECT_TRUE(node->SetAttributeByPath(L"still::works", round));
        EXPECT_EQ(node->GetAttribute<int>(L"still::works"), round);
    }
    EXPECT_EQ(GetLockCount(), locks) << "a node was leaked";
}

}  // namespace
}  // namespace kx::XMLParse
