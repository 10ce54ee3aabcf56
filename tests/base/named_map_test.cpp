#include "base/named_map.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/wait.h"

namespace kx {
namespace {

constexpr int64_t kNow = 100 * kTicksPerSecond;

class NamedMap : public testing::Test {
protected:
    // Entries "a", "b", ..., each used `_step` after the one before. The newest is entered first.
    void Fill(int _count, int64_t _firstUse, int64_t _step = 1) {
        for (int index = _count - 1; index >= 0; --index) {
            const auto object = MakeAutoObj<DXV11Processor>();
            object->MarkUsed(_firstUse + index * _step);
            ASSERT_TRUE(m_map.Add(std::wstring(1, static_cast<wchar_t>(L'a' + index)), object));
        }
    }

    std::wstring Names() {
        std::wstring names;
        for (wchar_t name = L'A'; name <= L'Z'; ++name) {
            if (m_map.Find({&name, 1})) names += ToLower(name);
        }
        return names;
    }

    CNamedPtrMap_GC<DXV11Processor, CRWSynchroLiteCS> m_map;
};

TEST_F(NamedMap, PassDropsIdleAndSurplusEntriesOldestFirst) {
    const struct {
        int count;
        int64_t firstUse;
        int64_t step;
        std::wstring kept;
    } cases[] = {
        {3, 0, 1, L"abc"},
        {5, 0, 1, L"cde"},
        {6, kNow - 5 * kTicksPerSecond, kTicksPerSecond, L"cdef"},
        {20, kNow - 100, 1, L"efghijklmnopqrst"},
        {5, 0, 0, L"abc"},
    };
    for (const auto& [count, firstUse, step, kept] : cases) {
        Fill(count, firstUse, step);
        m_map.Collect(kNow);
        EXPECT_EQ(Names(), kept);
        m_map.Stop();
    }
}

TEST_F(NamedMap, EntryThatIsStillHeldOutlastsYoungerOnes) {
    Fill(5, 0);
    const auto held = m_map.Find(L"a");
    m_map.Collect(kNow);
    EXPECT_EQ(Names(), L"ade");
}

TEST_F(NamedMap, CollectorRunsFromEachStartAndStopEmptiesTheMap) {
    for (int round = 0; round < 2; ++round) {
        Fill(5, ProcessClock().GetTime() - 10 * kTicksPerSecond);
        EXPECT_EQ(m_map.Start(), S_OK);
        EXPECT_EQ(m_map.Start(), S_FALSE);
        EXPECT_TRUE(test::Eventually([&] { return !m_map.Find(L"a") || !m_map.Find(L"b"); }));
        m_map.Stop();
        EXPECT_EQ(Names(), L"");
    }
}

}  // namespace
}  // namespace kx
