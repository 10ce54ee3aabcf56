// What a test of the whole module stands on. Whatever the test does, no board may have been misused by its end and no
// frame left behind.
#pragma once

#include <gtest/gtest.h>

#include "support/host.h"
#include "support/private_registry.h"
#include "support/sim_runtime.h"

namespace kx::test {

struct Station {
    explicit Station(ntv2sim::Clock _clock = ntv2sim::Clock::Stepped, NTV2DeviceID _model = DEVICE_ID_CORVID88,
                     int _boards = 1)
        : rig(_clock) {
        AddOwnBoards(rig, _model, _boards);
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    ~Station() {
        EXPECT_EQ(rig.Misuses(), std::vector<std::string>());
        EXPECT_EQ(runtime.FramesAlive(), 0);
        EXPECT_EQ(module.Call("DllCanUnloadNow"), S_OK);
    }

    PrivateRegistry registry;
    SimRuntime runtime;
    ntv2sim::Rig rig;
    Module module;
};

// `_mostSteps` is the patience in interrupts: a capture that waits out a connector's settling needs more.
inline Frame StepToAFrame(ntv2sim::Rig& _rig, NTV2Channel _channel, Capture& _reader, int _mostSteps = 10) {
    for (int step = 0; step < _mostSteps && _rig.StepWhenWaiting(_channel); ++step) {
        if (Frame frame = _reader.Take()) return frame;
    }
    throw std::runtime_error("No frame came");
}

// The number of a generator's frame.
inline uint32_t PatternOf(const Frame& _frame) {
    return ntv2sim::Picture::PatternNumber(PixelsOf(_frame)).value_or(UINT32_MAX);
}

inline bool IsBreak(const Frame& _frame) {
    return (InfoOf(_frame).time.flags & kFrameBreak) != 0;
}

}  // namespace kx::test
