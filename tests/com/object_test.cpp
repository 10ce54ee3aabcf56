/*
 * Creates a small COM object through the class factory and checks its lifetime, its identity and
 * the module's lock count. Thing can be told to fail in its constructor or in FinalConstruct, and
 * it records in static members how many instances live and how many locks were held as the last
 * one died. The fixture checks after each test that no instance and no lock is left. The last test
 * works on the module locks alone, with several threads and a pair of start and stop hooks.
 */
#include <gtest/gtest.h>

#include <thread>

#include "com/apartment.h"
#include "com/class_factory.h"

namespace kx {
namespace {

enum class Failure { None, Constructor, FinalConstruct };

class Thing : public IPersist, public CComObjectRoot {
public:
    using Interfaces = InterfaceMap<IPersist>;

    Thing() {
        // Throws before the count goes up, because no destructor runs for an object whose
        // constructor failed.
        if (failure == Failure::Constructor) throw std::bad_alloc();
        ++alive;
    }
    ~Thing() {
        --alive;
        locksInDestructor = GetLockCount();
    }

    HRESULT FinalConstruct() { return failure == Failure::FinalConstruct ? kNoDevice : CreateFreeThreadedMarshaler(); }

    // A reference that comes and goes during the destruction must not start another.
    void FinalRelease() { const CComPtr<IPersist> self(this); }

    STDMETHODIMP GetClassID(CLSID*) noexcept override { return E_NOTIMPL; }

    static inline Failure failure = Failure::None;
    static inline int alive = 0;
    static inline ULONG locksInDestructor = 0;
};

class Factory : public testing::Test {
protected:
    // The switch is static and would otherwise carry a failure into the next test. m_factory still
    // exists here, so a factory that nobody references must not count as a lock.
    void TearDown() override {
        Thing::failure = Failure::None;
        EXPECT_EQ(Thing::alive, 0);
        EXPECT_EQ(GetLockCount(), 0U);
    }

    MultithreadedApartment m_apartment;
    ClassFactory m_factory{ClassFactory::Create<Thing>};
};

TEST_F(Factory, ObjectLocksTheModuleUntilItIsWhollyDestroyed) {
    CComPtr<IPersist> thing;
    ASSERT_EQ(m_factory.CreateInstance(nullptr, IID_IPersist, thing.PutVoid()), S_OK);
    EXPECT_TRUE(IsSameObject(Query<IMarshal>(thing).Get(), thing.Get()));
    EXPECT_FALSE(Query<IStream>(thing));
    EXPECT_EQ(thing->QueryInterface(IID_IPersist, nullptr), E_POINTER);
    thing.Release();
    // The object's own lock was still held inside its destructor. Given up earlier, it could let
    // the module be unloaded while that code runs.
    EXPECT_EQ(Thing::locksInDestructor, 1U);
}

TEST_F(Factory, FailedCreationLeavesNothingBehind) {
    const std::tuple<Failure, IID, HRESULT> cases[] = {
        {Failure::Constructor, IID_IPersist, E_OUTOFMEMORY},
        {Failure::FinalConstruct, IID_IPersist, kNoDevice},
        {Failure::None, IID_IStream, E_NOINTERFACE},
    };
    for (const auto& [failure, iid, result] : cases) {
        Thing::failure = failure;
        // Starts as a non-null pointer, so the check below shows that a failed creation clears the
        // output.
        void* object = this;
        EXPECT_EQ(m_factory.CreateInstance(nullptr, iid, &object), result);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(Factory, AggregatedObjectTakesTheOuterIdentity) {
    const auto outer = MakeObject<Thing>();
    CComPtr<IUnknown> inner;
    // COM allows an aggregated object to be created only through IUnknown, since the outer object
    // needs the inner one's own identity to control it.
    EXPECT_EQ(m_factory.CreateInstance(outer.Get(), IID_IPersist, inner.PutVoid()), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(m_factory.CreateInstance(outer.Get(), IID_IUnknown, inner.PutVoid()), S_OK);

    EXPECT_EQ(Query<IUnknown>(inner), inner);
    // The pointer is the inner object's own IPersist, yet asking it for IUnknown leads to the
    // outer object.
    EXPECT_NE(Query<IPersist>(inner).Get(), outer.Get());
    EXPECT_TRUE(IsSameObject(Query<IPersist>(inner).Get(), outer.Get()));
    EXPECT_TRUE(IsSameObject(Query<IMarshal>(inner).Get(), outer.Get()));
    inner.Release();
    EXPECT_EQ(Thing::alive, 1);
}

TEST_F(Factory, UnlockingTheServerTooOftenDoesNotUnlockAHeldClassObject) {
    const CComPtr<IClassFactory> held(&m_factory);
    held->LockServer(TRUE);
    EXPECT_EQ(GetLockCount(), 2U);
    held->LockServer(FALSE);
    // One unlock more than there were locks: the count stays at 1 for the reference in held.
    held->LockServer(FALSE);
    EXPECT_EQ(GetLockCount(), 1U);
}

TEST(ModuleLocks, NobodyHoldsALockWhileTheServicesAreDown) {
    // Static, so that the hooks can reach it without a capture.
    static std::atomic<int> running;
    SetModuleHooks({[] {
                        // A lock taken inside the start hook must neither deadlock nor start the
                        // services a second time.
                        const ModuleLock temporary;
                        ++running;
                    },
                    [] { --running; }});
    std::atomic<int> wrong = 0;
    {
        // The threads join at the end of this block, so the hooks are replaced only when no thread
        // uses them any more.
        std::array<std::jthread, 4> threads;
        for (std::jthread& thread : threads) {
            thread = std::jthread([&] {
                for (int round = 0; round < 5000; ++round) {
                    const ModuleLock lock;
                    // Whoever holds a lock must find the services started exactly once, even if
                    // another thread is just giving up the last lock.
                    if (running != 1) ++wrong;
                }
            });
        }
    }
    SetModuleHooks({});
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(running, 0);
}

}  // namespace
}  // namespace kx
