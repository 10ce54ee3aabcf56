#include "runtime/factory.h"

#include <gtest/gtest.h>
#include <kestrix/object.h>
#include <kestrix/props.h>

#include <array>
#include <thread>

#include "runtime/named_values.h"
#include "support/barrier.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

class RuntimeFactory : public testing::Test {
protected:
    void TearDown() override { KXFactory_Close(); }

    SimRuntime m_runtime;
};

TEST_F(RuntimeFactory, IsMadeOnceHoweverManyThreadsAsk) {
    std::array<IKXFactory*, 8> got{};
    test::Barrier start(got.size());
    {
        std::vector<std::jthread> threads;
        threads.reserve(got.size());
        for (IKXFactory*& factory : got) {
            threads.emplace_back([&] {
                start.ArriveAndWait();
                factory = KXFactory_Get();
            });
        }
    }
    ASSERT_NE(KXFactory_Get(), nullptr);
    for (IKXFactory* factory : got) EXPECT_EQ(factory, KXFactory_Get());
    EXPECT_EQ(m_runtime.CallCount(RuntimeCall::CreateFactory), 1);
}

TEST_F(RuntimeFactory, IsClosedAndReleasedOnceAndThenMadeAgain) {
    ASSERT_NE(KXFactory_Get(), nullptr);
    KXFactory_Close();
    KXFactory_Close();
    EXPECT_EQ(m_runtime.CallCount(RuntimeCall::ObjectClose), 1);
    EXPECT_EQ(m_runtime.FactoriesAlive(), 0);

    m_runtime.Hide<IKXObject>();
    ASSERT_NE(KXFactory_Get(), nullptr);
    EXPECT_EQ(m_runtime.FactoriesAlive(), 1);
    KXFactory_Close();
    EXPECT_EQ(m_runtime.FactoriesAlive(), 0);
}

TEST_F(RuntimeFactory, WhileItCannotBeMadeEveryCallIsNeutralAndTriesAgain) {
    m_runtime.SetGlobal(L"gpu_pipeline", L"1");
    m_runtime.FailAlways(RuntimeCall::CreateFactory);
    CComBSTR text;
    EXPECT_EQ(KXFactory_Get(), nullptr);
    EXPECT_EQ(KXFactory_PropsSet(L"a", L"b"), E_POINTER);
    EXPECT_EQ(KXFactory_PropsGet(L"a", text), E_POINTER);
    EXPECT_TRUE(KXFactory_IPConfigGet().IsEmpty());
    EXPECT_EQ(KXFactory_GpuPipelineGet(), 0);
    EXPECT_EQ(NamedValues_GetInt64(nullptr, L"a"), 0);
    EXPECT_EQ(NamedValues_SetInt64(nullptr, L"a", 1), E_NOINTERFACE);
    EXPECT_EQ(ComBoundary([] { NamedValues_GetStr(nullptr, L"a"); }), E_INVALIDARG);

    m_runtime.StopFailing(RuntimeCall::CreateFactory);
    EXPECT_EQ(KXFactory_GpuPipelineGet(), 1);
}

TEST_F(RuntimeFactory, GlobalPropertiesAndValuesAreSharedWithTheHost) {
    EXPECT_TRUE(KXFactory_IPConfigGet().IsEmpty());
    EXPECT_EQ(KXFactory_PropsSet(L"aja.ip_config", L"C:\\ip.json"), S_OK);
    EXPECT_EQ(m_runtime.Global(L"aja.ip_config"), L"C:\\ip.json");
    EXPECT_EQ(KXFactory_IPConfigGet().Str(), L"C:\\ip.json");

    EXPECT_EQ(NamedValues_SetInt64(nullptr, L"count", -5), S_OK);
    EXPECT_EQ(NamedValues_GetInt64(m_runtime.Factory(), L"count"), -5);

    m_runtime.FailOnce(RuntimeCall::PropsSet, E_ACCESSDENIED);
    EXPECT_EQ(KXFactory_PropsSet(L"a", L"b"), E_ACCESSDENIED);
    m_runtime.Hide<IKXProps>();
    EXPECT_EQ(KXFactory_PropsSet(L"a", L"b"), E_POINTER);
}

TEST_F(RuntimeFactory, GpuPipelineIsAWordOrANumber) {
    EXPECT_EQ(KXFactory_GpuPipelineGet(), 0);
    const std::pair<const wchar_t*, int> cases[] = {
        {L" Yes\r\n", 1}, {L"OFF", 0}, {L"2", 2}, {L" -3x", -3}, {L"0.9", 0}, {L"maybe", 0}, {L"4294967296", INT_MAX},
    };
    for (const auto& [text, number] : cases) {
        m_runtime.SetGlobal(L"gpu_pipeline", text);
        EXPECT_EQ(KXFactory_GpuPipelineGet(), number) << text;
    }
}

}  // namespace
}  // namespace kx::test
