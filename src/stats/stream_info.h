// Owns the description of a data stream that the runtime fills in. Plain data.
#pragma once

#include "com/bstr.h"

#include <kestrix/frame.h>

namespace kx {

struct CMStreamInfo : M_STREAM_INFO {
    CMStreamInfo() noexcept : M_STREAM_INFO{} {}
    CMStreamInfo(const CMStreamInfo&) = delete;
    CMStreamInfo& operator=(const CMStreamInfo&) = delete;
    ~CMStreamInfo() { SysFreeString(tag); }
};

// Empty for an unknown kind.
constexpr const wchar_t* MStreamKind2Str(unsigned int _kind) {
    switch (_kind) {
    case eMSK_Empty: return L"empty";
    case eMSK_Video: return L"video";
    case eMSK_Audio: return L"audio";
    case eMSK_Subtitles: return L"sub";
    case eMSK_Data: return L"data";
    default: return L"";
    }
}

}  // namespace kx
