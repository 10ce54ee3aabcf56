// The runtime's interfaces with the flags and names that they take. The runtime relies on every offset asserted here.
#pragma once

#include <kestrix/media.h>
#include <kestrix/runtime.h>

// The class that answers IKXFactory.
inline constexpr CLSID CLSID_KXRuntime = {0x4F365177, 0x473F, 0x4AD5, {0xA5, 0xC2, 0x42, 0x8F, 0xE0, 0xC8, 0xE0, 0x3E}};

constexpr uint32_t kCopyFull = 0x312;       // IKXFactory::FrameConvert without a FourCC
constexpr uint32_t kCopyConverted = 0x12;   // IKXFactory::FrameConvert with a FourCC
constexpr uint32_t kCopyWritable = 0x311;   // IKXFrame::Clone: the copy owns its picture
constexpr uint32_t kCopyFromShared = 0x10;  // IKXSharedObjectFactory::FrameFromShared

// IKXNamedValues::Int64Get: look the value up by its name.
constexpr int kNoIndex = -1;

// Named values of the runtime's objects.
inline constexpr wchar_t kValueCreationTime[] = L"__crtm_";  // local time as a FILETIME count
inline constexpr wchar_t kValueProcessId[] = L"_process_pid_";

static_assert(offsetof(MFrameOrigin, processId) == 0);

static_assert(sizeof(MFrameInfo) == 2248);
static_assert(offsetof(MFrameInfo, id) == 0 && offsetof(MFrameInfo, props) == 56);
static_assert(offsetof(MFrameInfo, time.timecode) == 24 && offsetof(MFrameInfo, time.flags) == 48);
static_assert(offsetof(MFrameInfo, audioBytes) == 2200 && offsetof(MFrameInfo, videoBytes) == 2204);
static_assert(offsetof(MFrameInfo, videoData) == 2208 && offsetof(MFrameInfo, audioData) == 2216);

static_assert(sizeof(MVideoBuffer) == 80);
static_assert(offsetof(MVideoBuffer, firstRow) == 0);
static_assert(offsetof(MVideoBuffer, rows) == 36 && offsetof(MVideoBuffer, pitch) == 64);

static_assert(sizeof(MStreamPacket) == 96 && offsetof(MStreamPacket, payloadBytes) == 4);
static_assert(offsetof(M_STREAM_INFO, kind) == 0);
