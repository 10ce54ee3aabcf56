/*
 * Checks how the attributes_info block of a node, and that of its parent, describe the node's
 * attributes. Family and Described build a fresh tree for each test, so a change made in one test
 * can't reach another. EntryNames walks the entries by index, and the tests set that list beside
 * the lookups by path, which may choose differently between an own and an inherited entry. The
 * later tests go from an entry to its default, its items and its options, and then publish new
 * options.
 */
#include <gtest/gtest.h>

#include "props/trees.h"

namespace kx::XMLParse {
namespace {

using Texts = std::vector<std::wstring>;

XMLNodePtr Family() {
    return Tree(
        L"<r><attributes_info><p default=parent/><both default=parent/></attributes_info>"
        L"<own z=1 both=2><attributes_info><o/><both default=own/></attributes_info></own>"
        L"<bare><grandchild/></bare></r>");
}

// The next index is the number of names gathered so far, so the walk ends at the first index that
// has no entry.
Texts EntryNames(const XMLNodePtr& _node) {
    Texts names;
    CComBSTR name;
    while (_node->AttributesInfoGetByIndex(static_cast<int>(names.size()), name.Put()) == S_OK) {
        names.push_back(name.Str());
    }
    // Starting at -1 shows that the count is stored as 0 even when the call returns S_FALSE.
    int count = -1;
    EXPECT_EQ(_node->AttributesInfoGetCount(&count), names.empty() ? S_FALSE : S_OK);
    EXPECT_EQ(count, std::ssize(names));
    return names;
}

TEST(Schema, IsInheritedOneLevelDown) {
    const XMLNodePtr root = Family();
    // The index walk lists the parent's entries first and keeps both entries named both.
    EXPECT_EQ(EntryNames(root->GetNode(L"own")), (Texts{L"p", L"both", L"o", L"both"}));
    // The name list has each name once, own entries first, and ends with z, an attribute that has
    // no entry.
    EXPECT_EQ(root->GetNode(L"own")->GetAttributesInfoNames(), (Texts{L"o", L"both", L"p", L"z"}));
    EXPECT_EQ(EntryNames(root->GetNode(L"bare")), (Texts{L"p", L"both"}));
    // The block of r reaches bare but not its child, since bare has no block of its own to pass
    // on.
    EXPECT_EQ(EntryNames(root->GetNode(L"bare::grandchild")), Texts{});
    EXPECT_EQ(root->GetNode(L"bare::grandchild")->GetAttributesInfoNames(), std::nullopt);
    // The own entry wins here, although the index walk lists the inherited one first.
    EXPECT_EQ(root->GetAttributeInfoText(L"own::both", InfoItem::Default), L"own");
    EXPECT_EQ(root->GetAttributeInfoText(L"own::p", InfoItem::Default), L"parent");
}

TEST(Schema, InheritanceCanBeTurnedOffOnEitherSide) {
    const XMLNodePtr root = Family();
    root->SetAttributeByPath(L"own::attributes_info::inherit", false);
    EXPECT_EQ(EntryNames(root->GetNode(L"own")), (Texts{L"o", L"both"}));
    EXPECT_FALSE(root->GetAttributeInfo(L"own::p").entry);

    // Set on r itself, inherit stops the lookup by name, while the walk by index still lists the
    // inherited entries.
    root->SetAttribute(L"inherit", L"no");
    EXPECT_FALSE(root->GetAttributeInfo(L"bare::p").entry);
    EXPECT_EQ(EntryNames(root->GetNode(L"bare")), (Texts{L"p", L"both"}));
}

TEST(Schema, DefaultStandsInForAMissingAttribute) {
    const XMLNodePtr root = Family();
    BOOL found = TRUE;
    CComBSTR text;
    // S_FALSE still comes with a text: own has no attribute p, so the default from the entry in r
    // is given.
    EXPECT_EQ(root->AttributesGetWithDefault(B(L"own::p"), &found, text.Put()), S_FALSE);
    EXPECT_FALSE(found);
    EXPECT_EQ(text.Str(), L"parent");
    EXPECT_EQ(root->AttributesGetWithDefault(B(L"own::both"), &found, text.Put()), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(text.Str(), L"2");
}

XMLNodePtr Described() {
    return Tree(
        L"<r listed=b><attributes_info>"
        L"<full help=h type=t default=d values=v min=0 max=9 dynamic=y/><told help=h>own</told>"
        L"<listed><a input=3>First</a><b/></listed>"
        L"<via_full select_from=full/><via_listed select_from=listed/><lost select_from=nowhere/>"
        L"</attributes_info></r>");
}

TEST(Schema, EntryAnswersEachItem) {
    const XMLNodePtr node = Described();
    // The text inside told wins over its help attribute. Option names are joined with a bar after
    // each, as in a|b|, and select_from lends the values of another entry.
    const struct {
        const wchar_t* path;
        int item;
        const wchar_t* text;
    } kCases[] = {
        {L"full", 0, L"h"},       {L"full", 1, L"t"},      {L"full", 2, L"d"},     {L"full", 3, L"v"},
        {L"full", 4, L"0"},       {L"full", 5, L"9"},      {L"full", 6, L"y"},     {L"told", 0, L"own"},
        {L"told", 3, nullptr},    {L"listed", 3, L"a|b|"}, {L"via_full", 3, L"v"}, {L"lost", 3, nullptr},
        {L"unknown", 0, nullptr},
    };
    for (const auto& [path, item, expected] : kCases) {
        CComBSTR text;
        EXPECT_EQ(node->AttributesInfoGet(B(path), item, text.Put()), expected ? S_OK : S_FALSE) << path;
        // A null expectation passes only if the call left the text null, not empty.
        EXPECT_STREQ(text.Get(), expected) << path;
    }
    node->SetAttributesFromText(L"ndi_version=5 line-in-split=x|y");
    EXPECT_EQ(node->GetAttributeInfoText(L"listed", InfoItem::Values), L"x|y");
}

TEST(Schema, OptionIsFoundOnTheEntryOrWhereItSelectsFrom) {
    const XMLNodePtr node = Described();
    CComBSTR text;
    EXPECT_EQ(node->AttributesOptionInfoGet(B(L"listed"), B(L"a"), nullptr, text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"First");
    EXPECT_EQ(node->AttributesOptionInfoGet(B(L"via_listed"), B(L"a"), B(L"input"), text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"3");
    EXPECT_EQ(node->AttributesOptionInfoGet(B(L"listed"), B(L"c"), nullptr, text.Put()), S_FALSE);
    EXPECT_FALSE(node->GetAttributeOption(L"lost", L"a"));
    // Without an option name, the attribute's value picks the option: r has listed=b.
    EXPECT_EQ(Shape(node->GetAttributeOption(L"listed")), L"b()") << "the present value";
}

TEST(Schema, PublishedOptionsReplaceEarlierOnes) {
    const XMLNodePtr node = CreateNode();
    const Texts values{L"sdi", L"hdmi"};
    EXPECT_EQ(Shape(node->SetAttributeOptions(L"in", values)), L"in values='sdi|hdmi' type='option_fixed'()");
    // Giving texts turns the values attribute into one child per option. Only the first has a text
    // here, so hdmi stays empty.
    EXPECT_EQ(Shape(node->SetAttributeOptions(L"in", values, Texts{L"SDI"})),
              L"in type='option_fixed'(sdi({SDI})hdmi())");

    std::vector<XMLNodePtr> options;
    EXPECT_EQ(Shape(node->SetAttributeOptions(L"in", Texts{L"ip"}, {}, &options)), L"in type='option_fixed'(ip())");
    EXPECT_EQ(options, std::vector{node->GetAttributeOption(L"in", L"ip")});
    EXPECT_FALSE(node->SetAttributeOptions(L"absent::in", values));
}

}  // namespace
}  // namespace kx::XMLParse
