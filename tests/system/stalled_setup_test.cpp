// What another program that stalls while it holds a mutex of the whole desktop does to a start. These tests run
// alone, since every start of every test waits for those mutexes.
#include <future>

#include "base/handle.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

// Another program that keeps a mutex of AutoCirculate's set-up has stalled: the put that waits for it answers, the
// board is left as it was, and the next put plays once the mutex is free.
TEST(StalledSetUp, APutWaitsABoundedTimeAndLeavesTheBoardAsItWas) {
    for (const wchar_t* name : {L"com.aja.ntv2.mutex.QN", L"com.aja.ntv2.mutex.demo"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        Station station;
        const Playout playout(station.module, NTV2_CHANNEL1);
        const Frame picture = station.runtime.MakeFrame(eMVF_PAL);
        const BoardState before = station.rig.State();

        const CSmartHandle mutex(CreateMutexW(nullptr, TRUE, name));
        ASSERT_TRUE(mutex);
        std::future<HRESULT> put = std::async(std::launch::async, [&] { return playout.Put(picture.Get()); });
        const bool answered = put.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(answered);
        if (answered) {
            EXPECT_EQ(put.get(), kDeviceBusy);
        }
        EXPECT_EQ(station.rig.State(), before);
        ReleaseMutex(mutex.Get());
        if (!answered) put.wait();

        EXPECT_EQ(playout.Put(picture.Get()), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
}

}  // namespace
}  // namespace kx::test
