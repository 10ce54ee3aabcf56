/*
 * Checks the names whose first part is runtime: the object passes them to the simulated runtime
 * instead of its own tree. The tests look at both sides, the runtime's globals and call counts as
 * well as the object's tree and journal. Without a runtime the same names fall back to the tree
 * and the device.
 */
#include "framework/test_capture.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

class RuntimeProps : public CaptureFixture {
protected:
    SimRuntime runtime;
};

TEST_F(RuntimeProps, OnlyNamesBelowRuntimeLeaveTheObject) {
    // The first part matches in any case and is cut off, so the runtime gets gpu_pipeline alone.
    EXPECT_EQ(Set(L"RUNTIME::gpu_pipeline", L"1"), S_OK);
    EXPECT_EQ(runtime.Global(L"gpu_pipeline"), L"1");
    EXPECT_EQ(Get(L"runtime::gpu_pipeline"), L"1");
    EXPECT_EQ(Get(L"gpu_pipeline"), L"(unset)");

    int count = 0;
    CComBSTR name;
    // The bare name stands for the runtime's top level.
    EXPECT_EQ(object->PropsGetCount(Text(L"Runtime"), &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(object->PropsGetByIndex(Text(L"runtime"), 0, name.Put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Str(), L"gpu_pipeline");
    EXPECT_EQ(object->PropsRemove(Text(L"runtime::gpu_pipeline")), S_OK);
    EXPECT_EQ(runtime.Global(L"gpu_pipeline"), L"");

    // Neither name is forwarded: runtimes only begins like the prefix, and in the other path
    // runtime is not the first part. The journal holds just these two, so the device never heard
    // of the set above.
    EXPECT_EQ(Set(L"runtimes", L"2"), S_OK);
    EXPECT_EQ(Set(L"a::runtime::b", L"3"), S_OK);
    EXPECT_EQ(journal, (Journal{L"A runtimes=2", L"A a::runtime::b=3"}));
}

TEST_F(RuntimeProps, EveryOperationIsForwardedAndOnlyASetReportsFailure) {
    const Text name(L"runtime::x");
    int number = 0;
    CComBSTR text;
    const struct {
        RuntimeCall call;
        std::function<HRESULT()> operation;
    } cases[] = {
        {RuntimeCall::PropsSet, [&] { return object->PropsSet(name, name); }},
        {RuntimeCall::PropsGet, [&] { return object->PropsGet(name, text.Put()); }},
        {RuntimeCall::PropsGetCount, [&] { return object->PropsGetCount(name, &number); }},
        {RuntimeCall::PropsGetByIndex, [&] { return object->PropsGetByIndex(name, 0, nullptr, nullptr, nullptr); }},
        {RuntimeCall::PropsRemove, [&] { return object->PropsRemove(name); }},
        {RuntimeCall::PropsInfoGet, [&] { return object->PropsInfoGet(name, eMPI_Help, text.Put()); }},
        {RuntimeCall::PropsOptionGetCount, [&] { return object->PropsOptionGetCount(name, &number); }},
        {RuntimeCall::PropsOptionGetByIndex, [&] { return object->PropsOptionGetByIndex(name, 0, nullptr, nullptr); }},
        {RuntimeCall::PropsOptionSet, [&] { return object->PropsOptionSet(name, 0); }},
        {RuntimeCall::PropsOptionGet, [&] { return object->PropsOptionGet(name, &number, nullptr, nullptr); }},
    };
    for (const auto& [call, operation] : cases) {
        SCOPED_TRACE(static_cast<int>(call));
        runtime.FailAlways(call, E_ACCESSDENIED);
        // A failed set gives its error to the host, while the other nine operations turn it into
        // S_FALSE. A host therefore can't tell a failed get from a missing value.
        EXPECT_EQ(operation(), call == RuntimeCall::PropsSet ? E_ACCESSDENIED : S_FALSE);
        // One call each, so a failure is not tried again.
        EXPECT_EQ(runtime.CallCount(call), 1);
    }
    EXPECT_EQ(runtime.CallCount(RuntimeCall::IMPropsAny), 5);
}

TEST_F(RuntimeProps, RuntimeWithoutTheOlderInterfaceIsStillReached) {
    runtime.Hide<IMProps>();
    EXPECT_EQ(Set(L"runtime::x", L"1"), S_OK);
    EXPECT_EQ(runtime.Global(L"x"), L"1");
}

TEST_F(RuntimeProps, WithoutARuntimeTheNameIsAPathOfTheObject) {
    // With no factory the whole name is used as a path: runtime becomes a node with the attribute
    // x, and the device is told the full name.
    runtime.FailAlways(RuntimeCall::CreateFactory);
    EXPECT_EQ(Set(L"runtime::x", L"1"), S_OK);
    EXPECT_EQ(Get(L"runtime"), L" x='1'");
    EXPECT_EQ(journal, Journal{L"A runtime::x=1"});
}

}  // namespace
}  // namespace kx::test
