#include <gtest/gtest.h>
#include <kestrix/props.h>

#include "com/bstr.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

using Results = std::vector<HRESULT>;

Results ReceiveThreeTimes(const Frame& _frame) {
    return {_frame->OnReceive(), _frame->OnReceive(), _frame->OnReceive()};
}

TEST(SimControl, ACallFailsOnceTheNthTimeOrAlwaysAndIsCounted) {
    const SimRuntime runtime;
    const Frame frame = runtime.MakeFrame();
    runtime.FailOnce(RuntimeCall::OnReceive, E_ABORT);
    EXPECT_EQ(ReceiveThreeTimes(frame), (Results{E_ABORT, S_OK, S_OK}));
    runtime.FailNth(RuntimeCall::OnReceive, 2);
    EXPECT_EQ(ReceiveThreeTimes(frame), (Results{S_OK, E_FAIL, S_OK}));
    runtime.FailAlways(RuntimeCall::OnReceive);
    EXPECT_EQ(ReceiveThreeTimes(frame), (Results{E_FAIL, E_FAIL, E_FAIL}));
    EXPECT_NO_THROW(InfoOf(frame));
    runtime.StopFailing(RuntimeCall::OnReceive);
    EXPECT_EQ(frame->OnReceive(), S_OK);
    EXPECT_EQ(runtime.CallCount(RuntimeCall::OnReceive), 10);
}

TEST(SimControl, ResetForgetsWhatATestHasSetUp) {
    const SimRuntime runtime;
    runtime.SetGlobal(L"name", L"value");
    runtime.KeepConfig(L"key", L"a=1");
    runtime.FailAlways(RuntimeCall::FrameCreate);
    runtime.Hide<IKXProps>();
    EXPECT_FALSE(Query<IKXProps>(runtime.Factory()));

    runtime.Control().Reset();
    EXPECT_EQ(runtime.CallCount(RuntimeCall::PropsSet), 0);
    EXPECT_EQ(runtime.Global(L"name"), L"");
    EXPECT_EQ(runtime.Config(L"key"), L"");
    EXPECT_NO_THROW(runtime.MakeFrame());
}

TEST(SimConfig, KeepsNothingUntilToldTo) {
    const SimRuntime runtime;
    const auto config = Need<IKXConfig>(runtime.Factory());
    const CComBSTR key(L"Software\\Key");
    CComBSTR text;
    EXPECT_EQ(config->ConfigGet(key.Get(), text.Put()), S_FALSE);
    EXPECT_EQ(text.Get(), nullptr);

    runtime.KeepConfig(key.Get(), L"a=1", E_NOINTERFACE);
    EXPECT_EQ(config->ConfigGet(key.Get(), text.Put()), E_NOINTERFACE);
    EXPECT_EQ(text.Str(), L"a=1");

    EXPECT_EQ(config->ConfigSet(key.Get(), CComBSTR(L"b=2").Get()), S_OK);
    EXPECT_EQ(config->ConfigGet(key.Get(), text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"b=2");
}

TEST(SimGlobals, AreListedByNodeAndRemovedThroughEitherInterface) {
    const SimRuntime runtime;
    runtime.SetGlobal(L"top", L"1");
    runtime.SetGlobal(L"node::inner", L"2");
    const auto older = Need<IMProps>(runtime.Factory());
    const CComBSTR node(L"node");
    int count = 0;
    CComBSTR name;
    CComBSTR value;
    older->PropsGetCount(nullptr, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(older->PropsGetByIndex(node.Get(), 0, name.Put(), value.Put(), nullptr), S_OK);
    EXPECT_EQ(name.Str() + L"=" + value.Str(), L"inner=2");
    EXPECT_EQ(older->PropsGetByIndex(node.Get(), 1, nullptr, nullptr, nullptr), kBadIndex);

    EXPECT_EQ(older->PropsRemove(CComBSTR(L"top").Get()), S_OK);
    EXPECT_EQ(Need<IKXProps>(runtime.Factory())->PropsGet(CComBSTR(L"top").Get(), value.Put()), S_FALSE);
    EXPECT_EQ(runtime.CallCount(RuntimeCall::IMPropsAny), 4);
}

}  // namespace
}  // namespace kx::test
