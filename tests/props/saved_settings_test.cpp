/*
 * Checks how a node's settings travel between the tree, the registry and an optional configuration
 * service. The tests put values in one of the stores, load them into a tree that may hold
 * defaults, and then look at both the tree and what was written back. StoredType reads the
 * registry directly, so the stored form is checked apart from the loader. Service stands in for
 * the configuration service with a fixed answer and keeps the last text it was given.
 */
#include "props/saved_settings.h"

#include <gtest/gtest.h>

#include "props/trees.h"
#include "support/open_log.h"
#include "support/private_registry.h"

namespace kx::XMLParse {
namespace {

constexpr const wchar_t* kKey = L"Software\\Example\\Device";

DWORD StoredType(const wchar_t* _name) {
    // REG_NONE stays as the answer for a value that does not exist. A null name asks for the
    // unnamed value of the key.
    DWORD type = REG_NONE;
    RegGetValueW(HKEY_CURRENT_USER, kKey, _name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr);
    return type;
}

class Service final : public IKXConfig {
public:
    Service(HRESULT _result, std::wstring _text) : stored(std::move(_text)), m_result(_result) {}

    std::wstring stored;

    STDMETHODIMP ConfigSet(BSTR _key, BSTR _text) override {
        EXPECT_STREQ(_key, kKey);
        stored = _text;
        return S_OK;
    }
    STDMETHODIMP ConfigGet(BSTR _key, BSTR* _text) override {
        EXPECT_STREQ(_key, kKey);
        // S_FALSE also counts as success here, so it delivers the text just as S_OK does.
        if (SUCCEEDED(m_result)) CopyOut(stored, _text);
        return m_result;
    }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    // References are not counted, because each test keeps the object on its stack for longer than
    // the calls that use it.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

private:
    HRESULT m_result;
};

// Only plain decimal numbers from 0 to 2147483647 become REG_DWORD; a leading zero, a sign or a
// larger number keeps the text a string, so it loads unchanged. Sixteen hexadecimal digits become
// REG_QWORD and come back as decimal, 1F as 31, unless the value exceeds the signed 64-bit range.
TEST(SavedSettings, FormOfTheTextDecidesTheRegistryType) {
    const test::PrivateRegistry registry;
    const struct {
        const wchar_t* text;
        DWORD type;
        const wchar_t* loaded;
    } kCases[] = {
        {L"0", REG_DWORD, L"0"},
        {L"2147483647", REG_DWORD, L"2147483647"},
        {L"2147483648", REG_SZ, L"2147483648"},
        {L"007", REG_SZ, L"007"},
        {L"-5", REG_SZ, L"-5"},
        {L"", REG_SZ, L""},
        {L"0x0000001F", REG_SZ, L"0x0000001F"},
        {L"0x000000000000001F", REG_QWORD, L"31"},
        {L"0x8000000000000000", REG_SZ, L"0x8000000000000000"},
    };
    for (const auto& [text, type, loaded] : kCases) {
        const XMLNodePtr node = Tree(L"<r>text<child c=1/></r>");
        node->SetAttribute(L"v", text);
        EXPECT_EQ(SaveToRegistry(*node, HKEY_CURRENT_USER, kKey), S_OK);
        EXPECT_EQ(StoredType(L"v"), type) << text;

        const XMLNodePtr fresh = CreateNode(L"r");
        LoadFromRegistry(*fresh, kKey);
        // Neither the text nor the child of the saved node comes back, only its attribute.
        EXPECT_EQ(Shape(fresh), L"r v='" + std::wstring(loaded) + L"'()");
    }
    EXPECT_EQ(StoredType(nullptr), DWORD{REG_SZ});
}

TEST(SavedSettings, UnusableValuesAreSkippedAndDefaultsAreWrittenBack) {
    const test::OpenLog log;
    const test::PrivateRegistry registry;
    registry.Set(kKey, Repeat(L"a", 520).c_str(), L"name too long");
    registry.SetRaw(kKey, L"binary", REG_BINARY, L"x", 4);
    registry.SetRaw(kKey, L"cut", REG_SZ, L"abcd", 4);
    registry.SetRaw(kKey, L"expand", REG_EXPAND_SZ, L"%TEMP%", 14);
    registry.SetDword(kKey, L"line", 0xFFFFFFFF);
    registry.SetRaw(kKey, L"short", REG_DWORD, L"x", 2);
    registry.Set(kKey, L"stat::long", Repeat(L"x", 5000));

    const XMLNodePtr root = Tree(L"<r line=9 buffers=3/>");
    LoadFromRegistry(*root, kKey, nullptr);
    // The stored line replaces the default 9 and is read as signed, so 0xFFFFFFFF becomes -1. The
    // expandable string keeps its %TEMP%, and stat::long becomes an attribute of a child.
    EXPECT_EQ(Shape(root), L"r line='-1' buffers='3' expand='%TEMP%'(stat long='" + Repeat(L"x", 5000) + L"'())");
    EXPECT_EQ(StoredType(L"buffers"), DWORD{REG_DWORD});
    EXPECT_EQ(StoredType(L"binary"), DWORD{REG_BINARY});
    const auto lines = log.Lines("[LoadFromRegistry]<r line='-1'");
    ASSERT_EQ(lines.size(), 1U) << log.Text();
    EXPECT_EQ(lines[0].function, "XMLParse::Debug_XML");
}

// With S_OK the service replaces the registry for reading and writing. E_ACCESSDENIED leaves the
// defaults and writes nothing, while E_NOINTERFACE falls back to the registry. With S_FALSE the
// service's values are used, but s::b stays a plain attribute name and missing defaults go to the
// registry.
TEST(SavedSettings, ServiceThatKeepsTheKeyTakesThePlaceOfTheRegistry) {
    const struct {
        HRESULT answer;
        const wchar_t* shape;
        const wchar_t* storedAfterwards;
        DWORD typeInRegistry;
    } kCases[] = {
        {S_OK, L"r a='service' d='0'(s b='1'())", L" a='service' d='0' s::b='1'", REG_NONE},
        {E_ACCESSDENIED, L"r a='0' d='0'()", L"a=service s::b=1", REG_NONE},
        {E_NOINTERFACE, L"r a='5' d='0'()", L"a=service s::b=1", REG_DWORD},
        {S_FALSE, L"r a='service' d='0' s::b='1'()", L"a=service s::b=1", REG_DWORD},
    };
    for (const auto& [answer, shape, storedAfterwards, typeInRegistry] : kCases) {
        const test::PrivateRegistry registry;
        registry.SetDword(kKey, L"a", 5);
        Service service(answer, L"a=service s::b=1");
        const XMLNodePtr root = Tree(L"<r a=0 d=0/>");
        LoadFromRegistry(*root, kKey, &service);
        EXPECT_EQ(Shape(root), shape);
        EXPECT_EQ(service.stored, storedAfterwards);
        EXPECT_EQ(StoredType(L"d"), typeInRegistry);
        // Saving the text service would have turned this value into REG_SZ.
        EXPECT_EQ(StoredType(L"a"), DWORD{REG_DWORD}) << "the service's value is never saved";
    }
}

TEST(SavedSettings, ServiceKeepsSettingsOfChildNodesForEveryLaterObject) {
    const test::PrivateRegistry registry;
    Service service(S_OK, L"a=1 s::b='x y' s[main]::c=2 t::u::v=\"it's\" q'=5");
    // The first pass reads the text given above and the later ones read what the pass before
    // wrote, so all three must give the same tree. A value containing an apostrophe has to be
    // written in double quotes for that.
    for (int object = 0; object < 3; ++object) {
        const XMLNodePtr root = Tree(L"<r d=0/>");
        LoadFromRegistry(*root, kKey, &service);
        EXPECT_EQ(Shape(root), L"r d='0' a='1'(s b='x y'()s id='main' c='2'()t(u v=\"it's\"()))") << object;
    }
    EXPECT_EQ(service.stored, L" d='0' a='1' s::b='x y' s[main]::c='2' t::u::v=\"it's\" q'='5'");
}

}  // namespace
}  // namespace kx::XMLParse
