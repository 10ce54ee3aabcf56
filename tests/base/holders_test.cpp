/*
 * Tests the owning holders and the keyed containers on which other code builds. Object and handle
 * tests watch when the thing held is really released, and blob tests follow size, consumed bytes
 * and contents through resizing. Map tests run the same steps on a small and on a larger map,
 * because lookup works differently in the two. Positions matter there: removal and insertion shift
 * later entries, and lookups have to follow.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "base/auto_obj.h"
#include "base/blob_holder.h"
#include "base/handle.h"
#include "base/simple_map.h"
#include "base/str_hash_map.h"

namespace kx {
namespace {

// Counts live objects across all tests, so a test that expects exactly 1 depends on earlier ones
// having released theirs. The counter is atomic because one test creates and destroys objects on
// two threads.
struct Counted : AutoObjBase {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static inline std::atomic<int> alive;
};

TEST(AutoObj, LastHolderDestroysTheObjectOnce) {
    auto first = MakeAutoObj<Counted>();
    auto second = first;
    EXPECT_TRUE(first == second);
    // Self-assignment must not drop the reference. Of the two releases the second meets an empty
    // holder and must do nothing, or it would take the reference that second still owns.
    first = *&first;
    first.Release();
    first.Release();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_FALSE(Query<IStream>(second.Get()));
    second = nullptr;
    EXPECT_EQ(Counted::alive, 0);
}

TEST(AutoObj, HolderMayBeCopiedWhileAnotherThreadReplacesIt) {
    auto shared = MakeAutoObj<Counted>();
    std::thread replacer([&] {
        for (int round = 0; round < 50'000; ++round) shared = MakeAutoObj<Counted>();
    });
    // The temporary copy owns a reference until the whole expression ends, so the object cannot
    // vanish while it is queried, even if shared is replaced meanwhile.
    for (int round = 0; round < 50'000; ++round) EXPECT_TRUE(Query<IUnknown>(CAutoObj<Counted>(shared).Get()));
    replacer.join();
    EXPECT_EQ(Counted::alive, 1);
}

TEST(SmartHandle, AttachingTheHeldHandleKeepsItOpen) {
    EXPECT_FALSE(CSmartHandle(INVALID_HANDLE_VALUE));
    CSmartHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE raw = event.Get();
    // Closing the old handle before taking the new one would close this very event. SetEvent
    // succeeding afterwards shows that it is still open.
    EXPECT_EQ(event.Attach(raw), E_INVALIDARG);
    EXPECT_TRUE(SetEvent(raw));
    EXPECT_EQ(event.Close(), S_OK);
    EXPECT_FALSE(SetEvent(raw));
}

TEST(Blob, ReallocKeepsTheUnconsumedBytes) {
    struct Case {
        size_t size;
        HRESULT result;
        size_t sizeAfter, consumedAfter;
    };
    // 60 of 100 bytes are consumed, so 40 are left. A request for 30 cannot hold them: the data
    // stays put and the size becomes 60 + 30 = 90. With 50 or 200 the rest moves to the front and
    // consumed drops to 0.
    for (const Case& step : {Case{30, S_FALSE, 90, 60}, Case{50, S_OK, 50, 0}, Case{200, S_OK, 200, 0}}) {
        const auto blob = CBLOBHolder<CHeapAlloc>::CreateInstance();
        ASSERT_EQ(blob->Alloc(100, false), S_OK);
        std::iota(blob->Data(), blob->Data() + 100, uint8_t{0});
        size_t consumed = 60;
        EXPECT_EQ(blob->Realloc(step.size, &consumed), step.result);
        EXPECT_EQ(blob->Size(), step.sizeAfter);
        EXPECT_EQ(consumed, step.consumedAfter);
        // Byte 29 of the unconsumed part was number 60 + 29 = 89, whether or not the data moved.
        EXPECT_EQ(blob->Data()[consumed + 29], 89);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blob->Data()) % 16, 0U);
    }
}

TEST(Blob, WritesStayWithinTheSizeAndHugeSizesFail) {
    const auto blob = CBLOBHolder<CHeapAlloc>::CreateInstance();
    ASSERT_EQ(blob->Alloc(8, true), S_OK);
    // The smaller request shrinks the size to 4 but keeps the memory, so all 8 bytes can still be
    // examined below.
    ASSERT_EQ(blob->Alloc(4, false), S_FALSE);
    // With a size of 4, a write at offset 2 has room for "ab" alone, and one at offset 5 for
    // nothing.
    blob->Write("abcd", 4, 2).Write("wxyz", 4, 5);
    EXPECT_EQ(std::string(blob->Data(), blob->Data() + 8), std::string("\0\0ab\0\0\0\0", 8));

    EXPECT_EQ(blob->Realloc(UINT32_MAX - 8), E_OUTOFMEMORY);
    EXPECT_EQ(blob->Alloc(UINT32_MAX, true), E_OUTOFMEMORY);
    // A failed allocation leaves the blob empty; size and capacity are both 0.
    EXPECT_EQ(blob->Size() + blob->Capacity(), 0U);
}

TEST(Blob, LoadsAWholeStreamFromItsStart) {
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    const auto blob = CBLOBHolder<CNewAlloc>::CreateInstance();
    EXPECT_EQ(blob->LoadFromStream(stream.Get()), S_OK);
    EXPECT_EQ(blob->Size(), 0U);
    ASSERT_EQ(stream->Write("hello", 5, nullptr), S_OK);
    // Writing left the stream position at 5, so loading has to go back to the start to find any
    // bytes.
    EXPECT_EQ(blob->LoadFromStream(stream.Get()), S_OK);
    EXPECT_EQ(std::string(blob->Data(), blob->Data() + blob->Size()), "hello");
}

TEST(Maps, HashHasItsReferenceValues) {
    EXPECT_EQ(StrHash64(L"ABC", true), 0x2F73DF8055DD8AF3U);
    EXPECT_EQ(StrHash64(L"ABC", false), 0xEED74F1E5C6799A3U);
    EXPECT_EQ(StrHash64(L"", true), 0xD5CE0FC12638C9ACU);
    // The same 25 characters in another order must hash differently.
    EXPECT_NE(StrHash64(std::wstring(24, L'a') + L'b', true), StrHash64(L'b' + std::wstring(24, L'a'), true));
}

// A small map is searched through and a larger one indexed; both must behave alike.
template <class Map>
void AddFillers(Map& _map, int _count) {
    for (int filler = 0; filler < _count; ++filler) _map.Add(L"filler" + std::to_wstring(filler), 0);
}

// No fillers leaves a map small enough to be searched; 12 must remain enough to make it indexed.
constexpr int kFillers[] = {0, 12};

// The hash sets bit 0x20 of each character's low byte, which folds these pairs as well as the letters.
TEST(Maps, KeysThatOnlyHashAlikeStayApart) {
    // For example '_' is 0x5F and \177 is 0x7F, which are equal once bit 0x20 is set. In 0x044B
    // the low byte 0x4B becomes 0x6B, the letter k.
    const std::pair<const wchar_t*, const wchar_t*> kAlike[] = {
        {L"a_b", L"A\177B"}, {L"k", L"\x044B"}, {L"[", L"{"}, {L"^x", L"~X"}, {L"@", L"`"}};
    for (const int fillers : kFillers) {
        for (const auto& [first, second] : kAlike) {
            ASSERT_EQ(StrHash64(first, true), StrHash64(second, true));
            CStrHashMap<int> map;
            EXPECT_TRUE(map.Add(first, 1));
            AddFillers(map, fillers);
            EXPECT_TRUE(map.Add(second, 2)) << testing::PrintToString(std::wstring(second));
            EXPECT_FALSE(map.Add(ToLower(first), 3));
            EXPECT_EQ(*map.Find(first), 1);
            EXPECT_EQ(*map.Find(second), 2);
            // Removing the first entry shifts the second down by one, and it must still be found
            // although both share a hash.
            EXPECT_TRUE(map.RemoveAt(0));
            EXPECT_EQ(map.Find(first), nullptr);
            EXPECT_EQ(*map.Find(second), 2);
        }
    }
    CStrHashMap<int> cased;
    EXPECT_TRUE(cased.Add(L"\u00C9cran", 1));
    EXPECT_FALSE(cased.Add(L"\u00E9CRAN", 2)) << "case is that of every script";

    CStrHashMultiMap<int> multi;
    for (const wchar_t* key : {L"[", L"{", L"x", L"[", L"{"}) multi.Add(key, 0);
    const auto positions = [&](const wchar_t* _key) {
        const auto found = multi.FindAll(_key);
        return std::vector<int>(found.begin(), found.end());
    };
    EXPECT_EQ(positions(L"{"), (std::vector{1, 4}));
    // Entry 1 leaves one key for another with the same hash, so the index must tell them apart by
    // the key itself.
    EXPECT_TRUE(multi.ReplaceAt(1, L"[", 0));
    EXPECT_TRUE(multi.ReplaceAt(3, L"x", 0));
    EXPECT_EQ(positions(L"["), (std::vector{0, 1}));
    EXPECT_EQ(positions(L"{"), (std::vector{4}));
    EXPECT_EQ(multi.FindAll(L"X").size(), 2U);

    CSimpleMap2<std::wstring, int> exact;
    exact.Add(L"ch1", 1);
    EXPECT_EQ(exact.FindKey(L"Ch1"), -1);
    EXPECT_EQ(exact.FindKey(L"ch1"), 0);
}

TEST(Maps, IndexFollowsInsertionRemovalAndRenaming) {
    for (const int fillers : kFillers) {
        SCOPED_TRACE(fillers);
        CStrHashMultiMap<int> map;
        // Positions of the entries after the fillers.
        const auto positions = [&](const wchar_t* _key) {
            const auto found = map.FindAll(_key);
            std::vector<int> after;
            for (const int position : found) after.push_back(position - fillers);
            return after;
        };
        AddFillers(map, fillers);
        // These sit behind the fillers, and x and X count as one key. Inserting x gives x x y X,
        // removing the first gives x y X, and renaming y leaves three equal keys.
        for (const wchar_t* key : {L"x", L"y", L"X"}) map.Add(key, 0);
        EXPECT_TRUE(map.InsertAt(fillers + 1, L"x", 0));
        EXPECT_EQ(positions(L"x"), (std::vector{0, 1, 3}));
        EXPECT_TRUE(map.RemoveAt(fillers));
        EXPECT_EQ(positions(L"x"), (std::vector{0, 2}));
        EXPECT_TRUE(map.ReplaceAt(fillers + 1, L"x", 0));
        EXPECT_EQ(positions(L"x"), (std::vector{0, 1, 2}));
        EXPECT_EQ(map.FindKey(L"y"), -1);
        EXPECT_EQ(map.FindKey(L"FILLER0") == 0, fillers > 0);
        // Three entries follow the fillers, so this position is one past the end and is refused.
        EXPECT_FALSE(map.RemoveAt(fillers + 3));
    }
    CStrHashMap<int> unique;
    AddFillers(unique, 3);
    EXPECT_FALSE(unique.ReplaceAt(0, L"Filler1", 0)) << "another entry has that key";
    // An entry may be renamed to its own key in another case, since the duplicate found is the
    // entry itself.
    EXPECT_TRUE(unique.ReplaceAt(1, L"FILLER1", 0));
}

}  // namespace
}  // namespace kx
