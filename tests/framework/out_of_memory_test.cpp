/*
 * Makes the allocations of the public calls fail one after another and looks at what the host is
 * left with. One test runs a table of calls and wants success or E_OUTOFMEMORY, then repeats the
 * call from a second thread to see that no lock is still held. The other delivers frames under the
 * same failures and wants a lost frame to be marked by a break on the next one.
 */
#include <thread>

#include "framework/test_capture.h"
#include "support/allocation_count.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

// Runs `_call` again and again, with each of its allocations failing in turn, and gives `_check` each result.
template <class Call, class Check>
void FailEachAllocation(Call _call, Check _check) {
    // Starts true so that the first run takes place. A call with three allocations runs four
    // times, with granted 0, 1, 2 and then 3, where nothing fails and the loop ends.
    bool hasFailed = true;
    for (size_t granted = 0; hasFailed && !testing::Test::HasFailure(); ++granted) {
        HRESULT result = S_OK;
        {
            // Lives only in this block, because the trace and the check below allocate for
            // themselves.
            const FailingAllocation failure(granted);
            result = _call();
            hasFailed = failure.HasFailed();
        }
        SCOPED_TRACE(granted);
        _check(result);
    }
}

// The log is open, since its lines allocate too.
class OutOfMemory : public CaptureFixture {
protected:
    HRESULT Take(Frame& _frame) { return source->SourceFrameGetEx(&reader, _frame.Put(), 0, nullptr); }

    const OpenLog log;
    SimRuntime runtime;
    IKXSource_I* const source = object.Get();
    LONGLONG reader = 0;
};

TEST_F(OutOfMemory, HostGetsAResultCodeAndEveryLockIsGivenBack) {
    const Text path(L"a::b::c");
    const Text pairs(L"video=B audio_enabled=false");
    const Text xml(L"<x a='1'><y>text</y></x>");
    CComBSTR text;
    int number = 0;
    const std::function<HRESULT()> calls[] = {
        [&] { return object->PropsSet(path, pairs); },
        [&] { return object->PropsSet(nullptr, xml); },
        [&] { return object->PropsGet(nullptr, text.Put()); },
        [&] { return object->PropsGetCount(nullptr, &number); },
        [&] { return object->PropsGetByIndex(nullptr, 0, text.Put(), nullptr, nullptr); },
        [&] { return object->PropsOptionGetCount(path, &number); },
        [&] { return object->DeviceOpen(pairs, pairs); },
        [&] { return object->DeviceGet(eMDT_Selection, nullptr, text.Put()); },
        [&] { return object->DeviceSet(eMDT_Video, 0, pairs); },
        [&] {
            // The parity of number flips on each run, so successive runs ask for PAL and NTSC in
            // turn and not for the format that was just set.
            const VidProps video = Video(++number % 2 == 0 ? eMVF_PAL : eMVF_NTSC);
            return object->FormatVideoSet(eMFT_Input, &video);
        },
        [&] { return object->FormatVideoGet(eMFT_Result, nullptr, &number, text.Put()); },
        [&] { return object->FormatAudioGetCount(eMFT_Input, &number); },
        [&] { return source->SourceInit(&reader); },
        [&] {
            // Added and released in one call, so a successful run leaves no reference behind for
            // the next.
            const HRESULT added = source->ExternalAddRef(GetCurrentProcessId());
            return FAILED(added) ? added : source->ExternalRelease(GetCurrentProcessId());
        },
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(&call - calls);
        FailEachAllocation(call, [&](HRESULT _result) {
            // The jthread joins at the end of this lambda, so the repeated call is over before the
            // next run. A lock that was kept shows as a test that hangs here, not as a failed
            // expectation.
            EXPECT_TRUE(SUCCEEDED(_result) || _result == E_OUTOFMEMORY) << std::hex << _result;
            // On another thread, which a lock that was kept would stop.
            const std::jthread other([&] { EXPECT_TRUE(SUCCEEDED(call())); });
        });
    }
}

TEST_F(OutOfMemory, NoFrameIsLostWithoutABreak) {
    ASSERT_EQ(Set(L"stat::any", L"0"), S_OK);
    ASSERT_EQ(source->SourceInit(&reader), S_OK);
    const Frame picture = runtime.MakeFrame(eMVF_PAL);
    Frame taken;
    a->Deliver(picture.Get());
    ASSERT_EQ(Take(taken), S_OK);

    FailEachAllocation(
        [&] {
            a->Deliver(picture.Get());
            return Take(taken);
        },
        [&](HRESULT _result) {
            // A second Take runs only if the call gave no frame. If it succeeds, the frame was
            // merely late. If not, the frame is lost, and the next one must carry kFrameBreak.
            if (_result == S_OK || Take(taken) == S_OK) return;
            a->Deliver(picture.Get());
            ASSERT_EQ(Take(taken), S_OK);
            EXPECT_NE(InfoOf(taken).time.flags & kFrameBreak, 0U);
        });
}

}  // namespace
}  // namespace kx::test
