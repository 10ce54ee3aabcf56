// Every call that a device makes to the board or the runtime, from the object's creation to its release, fails once.
#include <functional>
#include <optional>

#include "support/wait.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

constexpr NTV2Channel kChannel = NTV2_CHANNEL1;
constexpr int kFrames = 3;
// A start takes about half a second, so the faults are dealt out among tests that can run side by side.
constexpr int kShares = 8;

// Frames move as fast as the device takes them.
struct Bench : Station {
    Bench() : Station(Clock::FreeRunning) {
        rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000});
        SetProps(frame, {.video = InfoOf(frame).props.video, .audio = kAudio});
        PutAudio(frame, kAudio, std::vector<int16_t>(size_t{2} * 1920, 1000));
        SetBlob(frame, L"C608", {0xC1, 0xC2, 0x80, 0x80});
        ChangePicture();
    }

    // It calls the runtime, so not while a fault is armed.
    void ChangePicture() { std::ranges::fill(PixelsOf(frame), ++pictureByte); }

    static constexpr AudProps kAudio{.channels = 2, .sampleRate = 48000, .bitsPerSample = 16};
    uint8_t pictureByte = 0x55;
    Frame frame = runtime.MakeFrame(eMVF_PAL);
};

// What a host does, from a closed object to a few frames. False when the object answers with a failure.
bool CaptureFrames(Bench& _bench, const CComPtr<IUnknown>& _object, bool _checked) {
    Capture capture(_object);
    capture.Set(L"capture_cc", L"true");
    if (FAILED(capture.Start())) return false;
    for (int frame = 0; frame < kFrames; ++frame) {
        const Frame received = capture.Next();
        if (_checked && PatternOf(received) == UINT32_MAX) return false;
    }
    return _bench.rig.Status(kChannel).input;
}

bool PlayFrames(Bench& _bench, const CComPtr<IUnknown>& _object, bool _checked) {
    const Playout playout(_object);
    const auto put = [&] { return SUCCEEDED(playout.Put(_bench.frame.Get())); };
    for (int frame = 0; frame < kFrames; ++frame) {
        if (!put()) return false;
    }
    const auto isOnAir = [&] {
        const std::optional<ntv2sim::Frame> shown = _bench.rig.Look(Sdi(1));
        return shown && shown->picture.Bytes().front() == _bench.pictureByte;
    };
    return !_checked || Eventually([&] { return put() && isOnAir(); });
}

struct Role {
    const char* name;
    CLSID id;
    bool (*run)(Bench&, const CComPtr<IUnknown>&, bool);
};

constexpr Role kRoles[] = {{"Capture", __uuidof(KXCaptureAJA2), CaptureFrames},
                           {"Playout", __uuidof(KXRendererAJA2), PlayFrames}};

class Faults : public testing::TestWithParam<std::tuple<Role, int>> {
protected:
    static const Role& GetRole() { return std::get<Role>(GetParam()); }
    static bool IsMyShare(size_t _fault) { return static_cast<int>(_fault % kShares) == std::get<int>(GetParam()); }

    // Whatever comes of it, the object is closed afterwards; there is none when its creation failed.
    static CComPtr<IUnknown> Attempt(Bench& _bench) {
        CComPtr<IUnknown> object;
        if (FAILED(_bench.module.Create(GetRole().id, object))) return nullptr;
        GetRole().run(_bench, object, false);
        EXPECT_TRUE(SUCCEEDED(Device(object).Close()));
        return object;
    }

    static void ExpectRecovery(const std::function<void(Bench&)>& _arm) {
        Bench bench;
        _arm(bench);
        CComPtr<IUnknown> object = Attempt(bench);
        bench.rig.ClearFaults();
        bench.runtime.Control().Reset();
        // A stopped output keeps its picture, which must not pass for the next attempt's.
        bench.ChangePicture();

        EXPECT_FALSE(Playout(bench.module, NTV2_CHANNEL2).IsBusy(kChannel)) << "a lock is left behind";
        if (!object) object = bench.module.Create(GetRole().id);
        EXPECT_TRUE(GetRole().run(bench, object, true)) << "the next attempt does not work";
    }
};

// How often a loop has gone round differs from run to run. Every share must come to the same list.
std::vector<TracedCall> InOrder(std::vector<TracedCall> _calls) {
    constexpr int kMostOfOneCall = 4;
    std::erase_if(_calls, [](const TracedCall& _call) { return _call.nth > kMostOfOneCall; });
    std::ranges::sort(_calls, {}, [](const TracedCall& _call) { return std::tie(_call.name, _call.nth); });
    return _calls;
}

TEST_P(Faults, OfTheBoardLeaveNothingBehindAndTheNextAttemptWorks) {
    std::vector<TracedCall> calls;
    {
        Bench bench;
        bench.rig.StartTrace();
        Attempt(bench);
        calls = InOrder(bench.rig.StopTrace());
    }
    ASSERT_GE(std::ssize(calls), kShares);
    for (size_t fault = 0; fault < calls.size(); ++fault) {
        if (!IsMyShare(fault)) continue;
        const TracedCall& call = calls[fault];
        SCOPED_TRACE(call.name + " " + std::to_string(call.nth));
        ExpectRecovery([&](Bench& _bench) { _bench.rig.FailOnce(call.name, call.nth); });
    }
}

TEST_P(Faults, OfTheRuntimeLeaveNothingBehindAndTheNextAttemptWorks) {
    constexpr int kMostOfOneCall = 8;
    std::vector<std::pair<RuntimeCall, int>> calls;
    {
        Bench bench;
        bench.runtime.Control().Reset();
        Attempt(bench);
        for (int index = 0; index < static_cast<int>(RuntimeCall::Count); ++index) {
            const auto call = static_cast<RuntimeCall>(index);
            for (int nth = 1; nth <= std::min(bench.runtime.CallCount(call), kMostOfOneCall); ++nth) {
                calls.emplace_back(call, nth);
            }
        }
    }
    ASSERT_GE(std::ssize(calls), kShares);
    for (size_t fault = 0; fault < calls.size(); ++fault) {
        if (!IsMyShare(fault)) continue;
        const std::pair<RuntimeCall, int> call = calls[fault];
        SCOPED_TRACE(testing::Message() << "runtime call " << static_cast<int>(call.first) << ' ' << call.second);
        ExpectRecovery([&](Bench& _bench) { _bench.runtime.FailNth(call.first, call.second, E_OUTOFMEMORY); });
    }
}

// A start of each kind that a board can make, failed at each of its board calls in turn.
struct StartKind {
    const char* name;
    NTV2DeviceID model;
    eMVideoFormat format;
    NTV2VideoFormat signal;  // on SDI 1
    int links;               // the SDI connectors that carry it, which capture finds turned to transmit
};

constexpr StartKind kStartKinds[] = {
    {"Hd", DEVICE_ID_CORVID88, eMVF_HD1080_50i, NTV2_FORMAT_1080i_5000, 1},
    {"Quadrants4K", DEVICE_ID_CORVID88, eMVF_4K_UHD_25p, NTV2_FORMAT_4x1920x1080p_2500, 4},
    {"Link12G", DEVICE_ID_KONA5_8KMK, eMVF_4K_UHD_25p, NTV2_FORMAT_3840x2160p_2500, 1},
    {"Quadrants8K", DEVICE_ID_KONA5_8KMK, eMVF_8K_UHD_25p, NTV2_FORMAT_4x3840x2160p_2500, 4},
};

struct StartBench : Station {
    StartBench(const StartKind& _kind, bool _capture, Clock _clock) : Station(_clock, _kind.model), kind(_kind) {
        const Generator signal{.format = _kind.signal};
        _kind.links > 1 ? rig.GenerateSquares(Sdi(1), signal) : rig.Generate(Sdi(1), signal);
        // As a playout that ran before would have left them.
        if (_capture) {
            rig.Change([&](BoardState& _state) {
                for (int link = 0; link < _kind.links; ++link) _state.sdi[link].transmit = true;
            });
        }
        SetProps(frame, {.video = InfoOf(frame).props.video, .audio = Bench::kAudio});
        ChangePicture();
    }

    void ChangePicture() { std::ranges::fill(PixelsOf(frame), ++pictureByte); }

    const StartKind& kind;
    uint8_t pictureByte = 0x55;
    Frame frame = runtime.MakeFrame(kind.format);
};

// Each answers whether the start succeeded.
bool StartCapture(StartBench& _bench, const CComPtr<IUnknown>& _object) {
    Capture capture(_object);
    capture.Ask(capture.Format(_bench.kind.format));
    return SUCCEEDED(capture.Start());
}

bool StartPlayout(StartBench& _bench, const CComPtr<IUnknown>& _object) {
    return SUCCEEDED(Playout(_object).Put(_bench.frame.Get()));
}

bool CaptureFramesOf(StartBench& _bench, const CComPtr<IUnknown>& _object) {
    Capture capture(_object);
    capture.Ask(capture.Format(_bench.kind.format));
    if (FAILED(capture.Start())) return false;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (PatternOf(capture.Next()) == UINT32_MAX) return false;
    }
    return true;
}

bool PlayFramesOf(StartBench& _bench, const CComPtr<IUnknown>& _object) {
    const Playout playout(_object);
    const auto isOnAir = [&] {
        const std::optional<ntv2sim::Frame> shown = _bench.rig.Look(Sdi(1));
        return shown && shown->picture.Bytes().front() == _bench.pictureByte;
    };
    return Eventually([&] { return SUCCEEDED(playout.Put(_bench.frame.Get())) && isOnAir(); });
}

struct StartRole {
    const char* name;
    CLSID id;
    bool (*start)(StartBench&, const CComPtr<IUnknown>&);
    bool (*run)(StartBench&, const CComPtr<IUnknown>&);
};

constexpr StartRole kStartRoles[] = {
    {"Capture", __uuidof(KXCaptureAJA2), StartCapture, CaptureFramesOf},
    {"Playout", __uuidof(KXRendererAJA2), StartPlayout, PlayFramesOf},
};

// The parts of a board's state that differ, to tell what a failed comparison is about.
std::string Differences(const BoardState& _left, const BoardState& _right) {
    std::string parts;
    const auto add = [&](const char* _name, bool _same) {
        if (!_same) parts += std::string(parts.empty() ? "" : ", ") + _name;
    };
    add("stream", _left.streamApplication == _right.streamApplication && _left.streamProcess == _right.streamProcess);
    add("task mode", _left.taskMode == _right.taskMode);
    add("multi-format mode", _left.multiFormat == _right.multiFormat);
    add("quad-quad squares", _left.quadQuadSquares == _right.quadQuadSquares);
    add("down-converter", _left.downConverterRgb == _right.downConverterRgb);
    add("reference", _left.reference == _right.reference);
    add("relays", _left.relays == _right.relays && _left.watchdogTimeout == _right.watchdogTimeout);
    for (int index = 0; index < kMaxChannels; ++index) {
        const std::string number = std::to_string(index + 1);
        add(("frame store " + number).c_str(), _left.channels[index] == _right.channels[index]);
        add(("SDI " + number).c_str(), _left.sdi[index] == _right.sdi[index]);
        add(("audio system " + number).c_str(), _left.audio[index] == _right.audio[index]);
    }
    add("HDMI output", _left.hdmi == _right.hdmi);
    add("mixers", _left.mixers == _right.mixers);
    add("routes", _left.routes == _right.routes);
    add("registers", _left.registers == _right.registers);
    add("the rest", _left.ready == _right.ready && _left.interruptsStopped == _right.interruptsStopped);
    return parts;
}

// The same fault falls into the same share whatever else a run has traced.
int ShareOf(const TracedCall& _call) {
    uint32_t hash = 2166136261U;
    for (const char letter : _call.name) hash = (hash ^ static_cast<uint8_t>(letter)) * 16777619U;
    return static_cast<int>((hash + static_cast<uint32_t>(_call.nth)) % kShares);
}

class StartFaults : public testing::TestWithParam<std::tuple<StartRole, StartKind, int>> {
protected:
    static const StartRole& GetRole() { return std::get<StartRole>(GetParam()); }
    static const StartKind& GetKind() { return std::get<StartKind>(GetParam()); }

    static bool IsCapture() { return GetRole().id == __uuidof(KXCaptureAJA2); }

    // A capture object opens its channel; it is closed again, so that the start opens it too.
    static CComPtr<IUnknown> Create(StartBench& _bench) {
        CComPtr<IUnknown> object = _bench.module.Create(GetRole().id);
        if (IsCapture()) Device(object).Close();
        return object;
    }

    // From just before the start until the channel's thread has set the board up, or sent its first frame.
    static std::vector<TracedCall> TraceStart() {
        constexpr int kMostOfOneCall = 8;
        StartBench bench(GetKind(), IsCapture(), Clock::Stepped);
        const CComPtr<IUnknown> object = Create(bench);
        bench.rig.StartTrace();
        EXPECT_TRUE(GetRole().start(bench, object)) << "the start does not work without a fault";
        if (IsCapture()) {
            // The connectors that the capture turned to receive settle first, in frames of the board.
            constexpr int kMostSettlingFrames = 30;
            const auto isSetUp = [&] { return bench.rig.Status(kChannel).state != NTV2_AUTOCIRCULATE_DISABLED; };
            for (int frame = 0; frame < kMostSettlingFrames && !isSetUp(); ++frame) {
                EXPECT_TRUE(bench.rig.StepWhenWaiting(kChannel));
            }
            EXPECT_TRUE(isSetUp());
        }
        EXPECT_TRUE(IsCapture() ? bench.rig.WaitUntilWaiting(kChannel) : bench.rig.WaitForTransfers(kChannel, 1));
        std::vector<TracedCall> calls = bench.rig.StopTrace();
        Device(object).Close();
        std::erase_if(calls, [](const TracedCall& _call) { return _call.nth > kMostOfOneCall; });
        return calls;
    }
};

// A capture's thread sets the board up after each detection of its input. For a call of the set-up, from after the
// first detection until its ring starts, the number of detections before it.
constexpr const char* kDetection = "GetInputVideoFormat";

std::optional<int> DetectionsBefore(const std::vector<TracedCall>& _calls, size_t _index) {
    int detections = 0;
    for (size_t index = 0; index < _index; ++index) {
        if (_calls[index].name == "AutoCirculateStart") return std::nullopt;
        if (_calls[index].name == kDetection) ++detections;
    }
    return detections > 0 ? std::optional(detections) : std::nullopt;
}

TEST_P(StartFaults, LeaveTheBoardAsItWasAndTheNextAttemptWorks) {
    const std::vector<TracedCall> calls = TraceStart();
    ASSERT_GE(std::ssize(calls), kShares);
    for (size_t index = 0; index < calls.size(); ++index) {
        const TracedCall& call = calls[index];
        if (ShareOf(call) != std::get<int>(GetParam())) continue;
        SCOPED_TRACE(call.name + " " + std::to_string(call.nth));
        StartBench bench(GetKind(), IsCapture(), Clock::FreeRunning);
        const CComPtr<IUnknown> object = Create(bench);
        // The driver keeps what it set up for the links of a start that failed; a host cannot put that back.
        const bool routes12G = NTV2DeviceCanDo12gRouting(GetKind().model);
        BoardState found = WithoutDerived(bench.rig.State(), routes12G);
        const auto expectFound = [&](const char* _when) {
            const BoardState now = WithoutDerived(bench.rig.State(), routes12G);
            EXPECT_TRUE(now == found) << _when << " it differs in " << Differences(now, found);
        };
        // The thread is held at the detection before the set-up, and at the next, to which a failed set-up returns.
        const std::optional<int> detections = IsCapture() ? DetectionsBefore(calls, index) : std::nullopt;
        if (detections) {
            bench.rig.HoldOnce(kDetection, *detections);
            bench.rig.HoldOnce(kDetection, *detections + 1);
        }
        bench.rig.FailOnce(call.name, call.nth);
        const bool started = GetRole().start(bench, object);
        if (!started) expectFound("After the failed start");
        if (started && detections) {
            EXPECT_TRUE(bench.rig.WaitUntilHeld());
            found = WithoutDerived(bench.rig.State(), routes12G);
            bench.rig.Release();
            EXPECT_TRUE(bench.rig.WaitUntilHeld());
            // A fault that the set-up can do without leaves it running.
            if (bench.rig.Status(kChannel).state == NTV2_AUTOCIRCULATE_DISABLED) expectFound("After the failed set-up");
            bench.rig.Release();
        }
        EXPECT_TRUE(SUCCEEDED(Device(object).Close()));
        if (!started) expectFound("After the stop");
        bench.rig.ClearFaults();
        bench.ChangePicture();

        EXPECT_FALSE(Playout(bench.module, NTV2_CHANNEL2).IsBusy(kChannel)) << "a lock is left behind";
        EXPECT_TRUE(GetRole().run(bench, object)) << "the next attempt does not work";
        EXPECT_TRUE(SUCCEEDED(Device(object).Close()));
    }
}

// A failed start that had cleared the board's routing puts back every route that it found, also past one that the board
// refuses to make again.
TEST(FailedStart, UndoOfAClearedRoutingGoesPastARouteThatTheBoardRefuses) {
    Station station;
    station.rig.Change([](BoardState& _state) {
        _state.routes[NTV2_XptSDIOut5Input] = NTV2_XptFrameBuffer5YUV;
        _state.routes[NTV2_XptSDIOut6Input] = NTV2_XptFrameBuffer6YUV;
        _state.routes[NTV2_XptSDIOut7Input] = NTV2_XptFrameBuffer7YUV;
    });
    const BoardState found = station.rig.State();
    const Playout playout(station.module, kChannel);
    playout.Set(L"multiformat", L"false");  // alone on the board, a 4K start then clears the routing
    const Frame frame = station.runtime.MakeFrame(eMVF_4K_UHD_25p);
    station.rig.FailAlways("AutoCirculateInitForOutput");

    // The undo makes one route for each that it found, after those that the start made.
    const uint64_t before = station.rig.CallCount("Connect");
    ASSERT_EQ(playout.Put(frame.Get()), kFormatNotUsable);
    // The driver sets up the outputs of the routes that are put back, and keeps what it set for the start's links.
    ASSERT_EQ(WithoutDerived(station.rig.State(), false), WithoutDerived(found, false));
    const auto started = static_cast<int>(station.rig.CallCount("Connect") - before - found.routes.size());

    station.rig.FailOnce("Connect", started + 1);
    EXPECT_EQ(playout.Put(frame.Get()), kFormatNotUsable);
    BoardState allButTheRefused = found;
    allButTheRefused.routes.erase(allButTheRefused.routes.begin());
    EXPECT_EQ(WithoutDerived(station.rig.State(), false), WithoutDerived(allButTheRefused, false));
    station.rig.ClearFaults();
    EXPECT_EQ(playout.Close(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(, StartFaults,
                         testing::Combine(testing::ValuesIn(kStartRoles), testing::ValuesIn(kStartKinds),
                                          testing::Range(0, kShares)),
                         [](const auto& _info) {
                             return std::string(std::get<StartRole>(_info.param).name) +
                                    std::get<StartKind>(_info.param).name + std::to_string(std::get<int>(_info.param));
                         });

INSTANTIATE_TEST_SUITE_P(, Faults, testing::Combine(testing::ValuesIn(kRoles), testing::Range(0, kShares)),
                         [](const auto& _info) {
                             return std::get<Role>(_info.param).name + std::to_string(std::get<int>(_info.param));
                         });

}  // namespace
}  // namespace kx::test
