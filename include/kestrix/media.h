// The media records with their named flags and pixel layouts. Hosts and the runtime rely on every offset asserted here.
#pragma once

#include <kestrix/records.h>

#include <cstddef>
#include <cstdint>

// The first character is the low byte.
constexpr uint32_t MakeFourCC(const char (&_text)[5]) {
    const auto at = [&](int _index) { return uint32_t{static_cast<uint8_t>(_text[_index])} << (8 * _index); };
    return at(0) | at(1) | at(2) | at(3);
}

// VidProps::fourCC, packed layouts.
constexpr uint32_t kFourCC_UYVY = MakeFourCC("UYVY");
constexpr uint32_t kFourCC_HDYC = MakeFourCC("HDYC");  // UYVY with the colours of BT.709
constexpr uint32_t kFourCC_YVYU = MakeFourCC("YVYU");
constexpr uint32_t kFourCC_YUY2 = MakeFourCC("YUY2");
constexpr uint32_t kFourCC_IYU2 = MakeFourCC("IYU2");
constexpr uint32_t kFourCC_v210 = MakeFourCC("v210");
constexpr uint32_t kFourCC_r210 = MakeFourCC("r210");

// Planar layouts.
constexpr uint32_t kFourCC_I420 = MakeFourCC("I420");
constexpr uint32_t kFourCC_YV12 = MakeFourCC("YV12");
constexpr uint32_t kFourCC_NV12 = MakeFourCC("NV12");
constexpr uint32_t kFourCC_I422 = MakeFourCC("I422");
constexpr uint32_t kFourCC_YV16 = MakeFourCC("YV16");
constexpr uint32_t kFourCC_Y422 = MakeFourCC("Y422");
constexpr uint32_t kFourCC_Y444 = MakeFourCC("Y444");
constexpr uint32_t kFourCC_YVU9 = MakeFourCC("YVU9");

// RGB layouts go by the first 32 bits of their DirectShow subtype.
constexpr uint32_t kFourCC_RGB8 = 0xE436EB7A;
constexpr uint32_t kFourCC_RGB565 = 0xE436EB7B;
constexpr uint32_t kFourCC_RGB555 = 0xE436EB7C;
constexpr uint32_t kFourCC_ARGB4444 = 0x6E6415E6;
constexpr uint32_t kFourCC_RGB24 = 0xE436EB7D;
constexpr uint32_t kFourCC_RGB32 = 0xE436EB7E;
constexpr uint32_t kFourCC_ARGB32 = 0x773C9AC0;

// VidProps::videoFormat. The two doubling flags count only together with kFormatScaled.
constexpr uint32_t kFormatRowMask = 0xFF;
constexpr uint32_t kFormatDoubleWidth = 0x200;
constexpr uint32_t kFormatDoubleHeight = 0x400;
constexpr uint32_t kFormatScaled = 0x1000;

// VidProps::aspectMode: the aspect takes no part in comparisons.
constexpr uint32_t kAspectModeIgnore = 1;

// VidProps::gpuFormat.
constexpr uint32_t kGpuFormatMask = 0xFF;
constexpr uint32_t kGpuDoubleTexture = 0x2000;

// MTimecode::flags.
constexpr uint32_t kTimecodeDropFrame = 0x1;
constexpr uint32_t kTimecodeBase24 = 0x10;
constexpr uint32_t kTimecodeBase25 = 0x20;
constexpr uint32_t kTimecodeBase30 = 0x40;
constexpr uint32_t kTimecodeField = 0x100;  // frames are counted at twice the base rate
constexpr uint32_t kTimecodeSecondField = 0x200;
constexpr uint32_t kTimecodeFromSource = 0x1000;
constexpr uint32_t kTimecodeFromUser = 0x2000;
constexpr uint32_t kTimecodeUserBits = 0x4000;  // the frame count holds the user bits
constexpr uint32_t kTimecodeFromTime = 0x10000;
constexpr uint32_t kTimecodeFromSyncTime = 0x20000;
constexpr uint32_t kTimecodeInvalid = 0x80000000;

// MFrameTime::flags. A duplicate and a pause carry kFrameBreak too, so a true break is that flag alone of the three.
constexpr uint32_t kFrameBreak = 0x1;
constexpr uint32_t kFrameNewTime = 0x2;  // the times start anew
constexpr uint32_t kFrameDuplicate = 0x10;
constexpr uint32_t kFramePause = 0x20;
constexpr uint32_t kFrameAdded = 0x40;
constexpr uint32_t kFrameSkipped = 0x80;
constexpr uint32_t kFrameLive = 0x100;
constexpr uint32_t kFrameBreakMask = kFrameBreak | kFrameDuplicate | kFramePause;
constexpr uint32_t kFrameSpeedMask = 0x7F000000;

static_assert(sizeof(VidProps) == 48);
static_assert(offsetof(VidProps, videoFormat) == 0 && offsetof(VidProps, fourCC) == 4);
static_assert(offsetof(VidProps, width) == 8 && offsetof(VidProps, height) == 12);
static_assert(offsetof(VidProps, nRowBytes) == 16 && offsetof(VidProps, eInterlace) == 20);
static_assert(offsetof(VidProps, aspectX) == 24 && offsetof(VidProps, aspectY) == 26);
static_assert(offsetof(VidProps, rate) == 32);
static_assert(offsetof(VidProps, aspectMode) == 40 && offsetof(VidProps, gpuFormat) == 44);

static_assert(sizeof(AudProps) == 16);
static_assert(offsetof(AudProps, channels) == 0 && offsetof(AudProps, sampleRate) == 4);
static_assert(offsetof(AudProps, bitsPerSample) == 8 && offsetof(AudProps, channelMask) == 12);

static_assert(sizeof(AVProps) == 2144);
static_assert(offsetof(AVProps, video) == 0 && offsetof(AVProps, audio) == 48 && offsetof(AVProps, locked) == 2140);
static_assert(offsetof(AVProps, inputLevels.vu) == 0x44 && offsetof(AVProps, outputLevels.vu) == 0x450);
static_assert(offsetof(AVProps, inputLevels.vuPeak) == 0xC4 && offsetof(AVProps, inputLevels.rms) == 0x144);
static_assert(offsetof(AVProps, inputLevels.loudnessMomentary) == 0x1C4);
static_assert(offsetof(AVProps, inputLevels.loudnessRange) == 0x1D0);
static_assert(offsetof(AVProps, inputLevels.truePeak) == 0x1DC);

static_assert(sizeof(MTimecode) == 24);
static_assert(offsetof(MTimecode, hours) == 0 && offsetof(MTimecode, minutes) == 4);
static_assert(offsetof(MTimecode, seconds) == 8 && offsetof(MTimecode, frames) == 12);
static_assert(offsetof(MTimecode, flags) == 16 && offsetof(MTimecode, frameCount) == 20);

static_assert(sizeof(MFrameTime) == 48);
static_assert(offsetof(MFrameTime, start) == 0 && offsetof(MFrameTime, stop) == 8);
static_assert(offsetof(MFrameTime, timecode) == 16 && offsetof(MFrameTime, flags) == 40);
