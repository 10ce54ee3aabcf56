// Every call that a device makes to the board or the runtime, from the object's creation to its release, fails once.
#include <functional>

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

INSTANTIATE_TEST_SUITE_P(, Faults, testing::Combine(testing::ValuesIn(kRoles), testing::Range(0, kShares)),
                         [](const auto& _info) {
                             return std::get<Role>(_info.param).name + std::to_string(std::get<int>(_info.param));
                         });

}  // namespace
}  // namespace kx::test
