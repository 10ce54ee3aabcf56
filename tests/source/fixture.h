// A source, and frames that are told apart by their start time.
#pragma once

#include <gtest/gtest.h>
#include <kestrix/results.h>

#include <future>
#include <string>

#include "com/bstr.h"
#include "support/plain_source.h"
#include "support/sim_runtime.h"
#include "support/wait.h"

namespace kx::test {

// A wait of this length that nobody ends makes the test hang.
constexpr LONGLONG kAnHour = 3600 * kTicksPerSecond;

// "7" for frame 7, and "7!" when it is marked as a break.
inline std::string Describe(const Frame& _frame) {
    const MFrameTime time = InfoOf(_frame).time;
    return std::to_string(time.start) + ((time.flags & 0x81) == 0x81 ? "!" : "");
}

class SourceFixture : public testing::Test {
protected:
    static Frame Numbered(Frame _frame, int _number, uint32_t _flags = kFrameLive) {
        SetTime(_frame, {.start = _number, .stop = _number, .flags = _flags});
        return _frame;
    }
    Frame Picture(int _number, uint32_t _flags = kFrameLive) const {
        return Numbered(runtime.MakeFrame(VidProps{.fourCC = kFourCC_UYVY, .width = 16, .height = 2}), _number, _flags);
    }

    HRESULT Put(int _number, uint32_t _flags = kFrameLive) {
        return source->Source_PutFrame(Picture(_number, _flags).Get());
    }
    void PutRange(int _first, int _last) {
        for (int number = _first; number <= _last; ++number) Put(number);
    }
    void PutEvent(int _number) { source->Source_PutFrame(Numbered(runtime.MakeEventFrame(), _number).Get()); }

    LONGLONG AddReader(const wchar_t* _options = nullptr) {
        LONGLONG id = 0;
        EXPECT_EQ(source->SourceFrameGetEx(&id, nullptr, 0, CComBSTR(_options).Get()), S_OK);
        return id;
    }
    HRESULT Get(LONGLONG _id, Frame& _frame, LONGLONG _timeout = 0, const wchar_t* _options = nullptr) {
        return source->SourceFrameGetEx(&_id, _frame.Put(), _timeout, CComBSTR(_options).Get());
    }
    // All that the reader has, as "3! 4 5".
    std::string Drain(LONGLONG _id, const wchar_t* _options = nullptr) {
        std::string taken;
        for (Frame frame; Get(_id, frame, 0, _options) == S_OK;) taken += (taken.empty() ? "" : " ") + Describe(frame);
        return taken;
    }

    SimRuntime runtime;
    CComPtr<CComObject<PlainSource>> source = MakeObject<PlainSource>();
};

}  // namespace kx::test
