/*
 * Lets four threads work on one tree at once and afterwards checks what they left behind.
 * RunTogether starts the threads as one and returns only when they have ended, so the checks that
 * follow it run alone. Two tests also compare the module lock count before and after, which shows
 * nodes that were never freed; they must release their last pointer before that comparison.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "com/module_lock.h"
#include "props/trees.h"

namespace kx::XMLParse {
namespace {

constexpr int kThreads = 4;

template <class Work>
void RunTogether(Work _work) {
    // Declared before the threads, so it outlives them: the jthread destructors join first when
    // the function returns.
    std::atomic<int> waiting = kThreads;
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            // Each thread counts itself in and then yields until the last has arrived, so that the
            // work overlaps instead of running thread after thread.
            for (--waiting; waiting > 0;) std::this_thread::yield();
            _work(thread);
        });
    }
}

TEST(Threads, CreatingOnePathTogetherMakesOneNodeAndLosesNoValue) {
    constexpr int kPaths = 3000;
    const XMLNodePtr root = CreateNode();
    const auto path = [](int _number) { return L"n" + std::to_wstring(_number) + L"::s[key]::"; };
    RunTogether([&](int _thread) {
        for (int i = 0; i < kPaths; ++i) {
            // Each thread sets an attribute of its own, named by its number, while all of them
            // raise the same count.
            root->SetAttributeByPath(path(i) + std::to_wstring(_thread), true);
            root->IncrementAttribute(path(i) + L"count");
        }
    });
    ASSERT_EQ(root->GetChildrenCount(), kPaths);
    for (int i = 0; i < kPaths; ++i) ASSERT_EQ(root->GetAttribute<int>(path(i) + L"count"), kThreads);
    // The four thread attributes and count make five; the sixth comes from the [key] part of the
    // path.
    for (const XMLNodePtr& node : root->CollectNodes(L"s")) ASSERT_EQ(node->AttributesCount(), kThreads + 2);
}

TEST(Threads, ChildMayAskForItsParentWhileTheParentDies) {
    const ULONG locks = GetLockCount();
    XMLNodePtr shared;
    std::atomic<bool> done = false;
    RunTogether([&](int _thread) {
        if (_thread == 0) {
            // Each parent dies just after its child has been published.
            for (int i = 0; i < 20'000; ++i) shared = CreateNode(L"parent")->AddNode(L"child");
            // Ends the loop of the readers; this thread then finds its own loop condition false at
            // once.
            done = true;
        }
        while (!done) {
            // The reader's own reference keeps the child alive while thread 0 replaces the shared
            // pointer.
            const auto child = shared.GetAddRef();
            if (const XMLNodePtr parent = child ? child->GetParent() : nullptr) {
                EXPECT_EQ(Shape(parent), L"parent(child())");
            }
        }
    });
    EXPECT_FALSE(shared->GetParent());
    shared.Release();
    EXPECT_EQ(GetLockCount(), locks);
}

void DoSomething(XMLNodeImpl& _root, std::mt19937& _random) {
    // Just three names, so the threads keep meeting on the same nodes.
    const auto name = [&] { return std::wstring(1, static_cast<wchar_t>(L'a' + _random() % 3)); };
    const std::wstring path = _random() % 2 ? name() : name() + L"::" + name();
    const XMLNodePtr node = _root.GetNode(path, Create::Yes);
    const std::wstring text = _root.GetAttribute<std::wstring>(path + L"::v", L"7");
    // Other threads may remove the node after it was fetched, and then the default 7 is returned.
    // The values ever written are 7 and fifty sevens, so any other text would be a mix of two
    // writes.
    EXPECT_TRUE(text == L"7" || text == Repeat(L"7", 50)) << text;
    switch (_random() % 10) {
    case 0: node->SetAttribute(L"v", Repeat(L"7", 50)); break;
    case 1: node->SetAttribute(L"v", 7); break;
    case 2: EXPECT_GT(node->GetAttribute(L"v", 7.0), 0.0); break;
    case 3: node->RemoveAttribute(L"v"); break;
    case 4: node->SetName(name()); break;
    case 5: _root.RemoveNode(path); break;
    case 6: node->NodeRemove(); break;
    case 7: node->LoadXML(L"<b v=7>t<c id=x/></b>"); break;
    case 8: EXPECT_TRUE(_root.GetXML().starts_with(L"<r")); break;
    default: EXPECT_LE(CountPathItems(node->GetPath()), 3U);
    }
}

TEST(Threads, SetGetRemoveAndRenameLeaveAConsistentTree) {
    const ULONG locks = GetLockCount();
    XMLNodePtr root = CreateNode(L"r");
    RunTogether([&](int _thread) {
        // Seeded by thread number, so each thread repeats its own sequence of steps in every run,
        // though the interleaving differs.
        std::mt19937 random(_thread);
        for (int i = 0; i < 10'000; ++i) DoSomething(*root, random);
    });
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        for (const XMLNodePtr& node : root->CollectNodes(name)) {
            const XMLNodePtr parent = node->GetParent();
            bool listedUnderItsName = false;
            for (int i = 0; i < parent->GetChildrenCount(name); ++i) {
                // A rename that changed the node but not its parent's lookup by name would show up
                // here.
                listedUnderItsName = listedUnderItsName || parent->GetChildByName(i, name) == node;
            }
            EXPECT_TRUE(listedUnderItsName);
        }
    }
    root.Release();
    EXPECT_EQ(GetLockCount(), locks);
}

}  // namespace
}  // namespace kx::XMLParse
