// Several threads call everything at random while frames flow. A crash or a deadlock ends the test.
#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include "com/bstr.h"
#include "support/loop.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

constexpr int kThreads = 4;
// Four threads with 120 turns each make 480 per seed, or 1920 over the four seeds. A turn can make
// more than one call, as CallFormat does.
constexpr int kCallsOfAThread = 120;

constexpr const wchar_t* kNames[] = {
    L"line-in",
    L"line-out",
    L"keying",
    L"ref-in",
    L"capture_cc",
    L"capture_vanc",
    L"cc_output",
    L"output.vanc",
    L"aja.ip_config",
    L"aja.full_close",
    L"multiformat",
    L"output.buffer_min",
    L"output.buffers",
    L"stat",
    L"runtime::pull_mode.put_wait",
    L"object_name",
    L"",
    L"a::b::c",
};
// Drawn without regard to the name they are set on, and used as device names too. Mismatched
// brackets, an empty text and a null pointer are among them.
constexpr const wchar_t* kValues[] = {L"true",          L"false",        L"0",       L"2",        L"-1",
                                      L"sdi",           L"hdmi",         L"disable", L"external", L"fill",
                                      L"external-key3", L"internal-in4", L"{[}",     L"",         nullptr};
constexpr const wchar_t* kReaderOptions[] = {nullptr,       L"sync_reader", L"flush_reader",
                                             L"get_events", L"buffers=1",   L"remove_reader"};

// Shared by all the threads without a lock here, so calls on the same capture and playout truly
// overlap. The struct itself stays unchanged while they run.
struct Subjects {
    Capture capture;
    Playout playout;
    std::vector<Frame> frames;
};

// One thread's calls. Their results do not matter.
class Abuser {
public:
    // Each thread has its own Abuser, and so its own random numbers, reader and result variables.
    // Only the subjects are shared.
    Abuser(const Subjects& _subjects, unsigned _seed) : m_subjects(_subjects), m_random(_seed) {}

    void Run() {
        // The kind is drawn first, then a call within it, so a kind with few calls makes each of
        // them more often: a turn is a Put with a chance of 1 in 6, but a DeviceClose with 1 in
        // 36.
        constexpr void (Abuser::*kKinds[])() = {&Abuser::CallProps,  &Abuser::CallDevice, &Abuser::CallFormat,
                                                &Abuser::CallSource, &Abuser::CallObject, &Abuser::CallReceiver};
        for (int call = 0; call < kCallsOfAThread; ++call) (this->*AnyOf(kKinds))();
    }

private:
    using Calls = std::initializer_list<std::function<void()>>;

    template <class Range>
    std::ranges::range_value_t<Range> AnyOf(const Range& _range) {
        // The range must not be empty, or this divides by zero. The element is returned as a copy.
        return std::data(_range)[m_random() % std::size(_range)];
    }
    // From -1 to 4: a remainder of 0 gives -1 and one of 5 gives 4. As an index it can thus lie
    // before the start of a list.
    int AnyNumber() { return static_cast<int>(m_random() % 6) - 1; }
    // The chosen call runs before this returns, so the lambdas may capture the caller's locals by
    // reference. Numbers drawn inside a lambda are drawn only if it is the one chosen.
    void CallAnyOf(Calls _calls) { AnyOf(_calls)(); }

    template <class Interface>
    CComPtr<Interface> Either() {
        return m_random() % 2 != 0 ? m_subjects.capture.As<Interface>() : m_subjects.playout.As<Interface>();
    }

    void CallProps() {
        const auto props = Either<IKXProps>();
        const CComBSTR name(AnyOf(kNames));
        const auto set = [&] { props->PropsSet(name.Get(), CComBSTR(AnyOf(kValues)).Get()); };
        // Listed three times among twelve entries, so that a quarter of these turns change a
        // property.
        CallAnyOf({set, set, set, [&] { props->PropsGet(name.Get(), m_text.Put()); },
                   [&] { props->PropsGetCount(name.Get(), &m_number); },
                   [&] { props->PropsGetByIndex(name.Get(), AnyNumber(), m_text.Put(), m_more.Put(), &m_number); },
                   [&] { props->PropsRemove(name.Get()); },
                   [&] { props->PropsInfoGet(name.Get(), AnyNumber(), m_text.Put()); },
                   [&] { props->PropsOptionGetCount(name.Get(), &m_number); },
                   [&] { props->PropsOptionGetByIndex(name.Get(), AnyNumber(), m_text.Put(), m_more.Put()); },
                   [&] { props->PropsOptionSet(name.Get(), AnyNumber()); },
                   [&] { props->PropsOptionGet(name.Get(), &m_number, m_text.Put(), m_more.Put()); }});
    }

    void CallDevice() {
        const auto device = Either<IKXDevice>();
        // DeviceSet gets a type of -1, 0 or 1, because -1 % 2 stays -1 in C++.
        CallAnyOf({[&] { device->DeviceGetCount(AnyNumber(), &m_number); },
                   [&] { device->DeviceGetByIndex(eMDT_Video, AnyNumber(), m_text.Put(), &m_number); },
                   [&] { device->DeviceSet(AnyNumber() % 2, AnyNumber(), nullptr); },
                   [&] { device->DeviceGet(AnyNumber(), &m_number, m_text.Put()); },
                   [&] { device->DeviceOpen(CComBSTR(AnyOf(kValues)).Get(), nullptr); },
                   [&] { device->DeviceClose(); }});
    }

    void CallFormat() {
        const auto formats = Either<IKXFormat>();
        const int type = AnyNumber();
        VidProps video{};
        AudProps audio{};
        // These lookups come first so that the set calls below can be given a listed format. Their
        // results are ignored; the structures start zeroed, so no uninitialised memory is passed
        // on when an index finds nothing.
        formats->FormatVideoGetByIndex(type, AnyNumber(), &video, m_text.Put());
        formats->FormatAudioGetByIndex(type, AnyNumber(), &audio, m_text.Put());
        CallAnyOf({[&] { formats->FormatVideoGetCount(type, &m_number); },
                   [&] { formats->FormatVideoSet(type, &video); }, [&] { formats->FormatVideoSet(type, nullptr); },
                   [&] { formats->FormatVideoGet(type, &video, &m_number, m_text.Put()); },
                   [&] { formats->FormatAudioGetCount(type, &m_number); },
                   [&] { formats->FormatAudioSet(type, &audio); },
                   [&] { formats->FormatAudioGet(type, &audio, &m_number, m_text.Put()); }});
    }

    void CallSource() {
        const auto source = m_subjects.capture.As<IKXSource_I>();
        const CComBSTR options(AnyOf(kReaderOptions));
        // From -100'000 to 400'000, so negative and zero timeouts occur as well.
        const LONGLONG timeout = AnyNumber() * LONGLONG{100'000};
        Frame frame;
        AVProps props{};
        HANDLE event = nullptr;
        // SourceClose takes the reader and leaves 0 in its place, so this thread does not use a
        // closed reader again. The external references are added and released at random, so a
        // release can come without an addition before it.
        CallAnyOf({[&] { source->SourceFrameGet(frame.Put(), timeout, options.Get()); },
                   [&] { source->SourceFrameGetEx(&m_reader, frame.Put(), timeout, options.Get()); },
                   [&] { source->SourceInit(&m_reader); }, [&] { source->SourceClose(std::exchange(m_reader, 0)); },
                   [&] { source->ExternalAddRef(GetCurrentProcessId()); },
                   [&] { source->ExternalRelease(GetCurrentProcessId()); }, [&] { source->ExternalCheckRefs(&event); },
                   [&] { source->SourceAVPropsGet(&props); }, [&] { source->Source_FlushAll(); }});
    }

    void CallObject() {
        const auto object = m_subjects.capture.As<IKXObject>();
        unsigned flags = 0;
        CallAnyOf({[&] { object->ObjectGet(&flags, m_text.Put()); }, [&] { object->ObjectCallbackSet(nullptr, 1); },
                   [&] { object->ObjectCallbackFnSet(nullptr, nullptr, 2); },
                   [&] { object->ObjectFlagsSet(AnyNumber()); }, [&] { object->ObjectClose(); }});
    }

    // Four of the eight frames are the usual one, so half of these puts match what the player
    // sends. The rest change format, carry no picture, carry an event or are null.
    void CallReceiver() { m_subjects.playout.Put(AnyOf(m_subjects.frames).Get()); }

    // Must outlive this object; AbuseBothObjects joins the threads before its subjects go.
    const Subjects& m_subjects;
    std::mt19937 m_random;
    // This thread's reader, or 0 for none. SourceInit and SourceFrameGetEx get its address, and
    // later calls use what they leave in it.
    LONGLONG m_reader = 0;
    int m_number = 0;
    CComBSTR m_text;
    CComBSTR m_more;
};

void AbuseBothObjects(const Station& _station, unsigned _seed) {
    const SimRuntime& runtime = _station.runtime;
    const Frame usual = runtime.MakeFrame(eMVF_PAL);
    const Subjects subjects{{_station.module, NTV2_CHANNEL2},
                            {_station.module, NTV2_CHANNEL1},
                            {usual, usual, usual, usual, runtime.MakeFrame(eMVF_NTSC, kFourCC_ARGB32),
                             runtime.MakeFrame(), runtime.MakeEventFrame(), nullptr}};

    std::atomic<bool> flowing = true;
    // Keeps frames coming whatever the abusers do. They may close the device at any moment, so a
    // refused put is expected, and the pause keeps the loop from spinning until puts succeed
    // again.
    std::thread player([&] {
        while (flowing) {
            if (subjects.playout.Put(usual.Get()) != S_OK) Sleep(1);
        }
    });
    // The reader is made on this thread, before the abuse starts, and then belongs to the watcher.
    // The lambda is mutable because Take changes the reader.
    std::thread watcher([&, reader = subjects.capture.AnotherReader()]() mutable {
        while (flowing) {
            if (!reader.Take(20)) Sleep(1);
        }
    });
    std::vector<std::thread> abusers;
    abusers.reserve(kThreads);
    for (unsigned thread = 0; thread < kThreads; ++thread) {
        // No two threads of the suite share a seed: parameter 1 gives 4 to 7, parameter 2 gives 8
        // to 11. The thread number is captured by value, since the loop goes on changing it.
        abusers.emplace_back([&, thread] { Abuser(subjects, _seed * kThreads + thread).Run(); });
    }
    // The abusers are joined first, so that frames flow until the last call; only then are the
    // other two told to stop. A deadlock shows as a join that does not return. All must be joined
    // before the locals they refer to are destroyed.
    for (std::thread& abuser : abusers) abuser.join();
    flowing = false;
    player.join();
    watcher.join();
}

class Abuse : public testing::TestWithParam<unsigned> {};

// First the abuse in real time, then a strict check with new objects on the same rig: a full
// programme must pass from channel 1 to channel 2 without a finding. The objects that were abused
// are gone by then.
TEST_P(Abuse, LeavesTheBoardFitForTheNextHost) {
    Station station(Clock::RealTime);
    station.rig.Cable(Sdi(1), Sdi(2));
    for (const int input : {1, 3, 4, 5}) station.rig.Generate(Sdi(input), {NTV2_FORMAT_625_5000});
    AbuseBothObjects(station, GetParam());

    // Loop steps the rig itself, so the clock must no longer run on its own.
    station.rig.SetClock(Clock::Stepped);
    station.runtime.Control().Reset();
    const Capture capture(station.module, NTV2_CHANNEL2);
    // The abuse may have left SDI 2 transmitting. Turned to receive, it settles first, as on a board, and the loop
    // counts on a capture that takes each frame as it comes.
    station.rig.Generate(Sdi(2), {NTV2_FORMAT_1080i_5994});
    Capture settling = capture.AnotherReader();
    ASSERT_EQ(settling.Start(), S_OK);
    bool settled = false;
    // Gives up after 40 steps, or as soon as the rig cannot step, so an input that never settles
    // fails the assertion below instead of hanging.
    for (int step = 0; step < 40 && !settled && station.rig.StepWhenWaiting(NTV2_CHANNEL2); ++step) {
        settled = static_cast<bool>(settling.Take());
    }
    ASSERT_TRUE(settled);
    // Takes until nothing comes, so this reader has no generated picture left waiting when the
    // input changes.
    while (settling.Take()) {
    }
    // The generator took the cable's place on SDI 2, so the playout is connected again before the
    // loop starts.
    station.rig.Cable(Sdi(1), Sdi(2));
    // The rig steps by its fastest ring, and a stopped playout may have left one running in NTSC.
    Loop loop(station.rig, station.runtime, Playout(station.module, NTV2_CHANNEL1), NTV2_CHANNEL1, capture,
              NTV2_CHANNEL2, capture.Format(eMVF_HD1080_5994i));
    loop.Run();
    EXPECT_EQ(loop.Findings(), "");
}

// The end is exclusive, so the seeds are 1 to 4. A seed repeats what each thread draws, but not
// how the threads interleave.
INSTANTIATE_TEST_SUITE_P(Seed, Abuse, testing::Range(1U, 5U));

}  // namespace
}  // namespace kx::test
