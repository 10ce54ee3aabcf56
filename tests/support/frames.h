// Filling and reading frames in a test, through the runtime's interfaces alone. A call that fails is thrown.
#pragma once

#include <kestrix/frame.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/ptr.h"

namespace kx::test {

using Frame = CComPtr<IKXFrame>;

// An interface that the object must have.
template <class Interface>
CComPtr<Interface> Need(IUnknown* _object) {
    CComPtr<Interface> found = Query<Interface>(_object);
    if (!found) Throw(E_NOINTERFACE);
    return found;
}

MFrameInfo InfoOf(const Frame& _frame);

// The frame's own picture, from its lowest address.
std::span<uint8_t> PixelsOf(const Frame& _frame);

void SetProps(const Frame& _frame, const AVProps& _props);
void SetTime(const Frame& _frame, const MFrameTime& _time);

// Appends interleaved samples.
template <class Sample>
void PutAudio(const Frame& _frame, const AudProps& _props, const std::vector<Sample>& _samples) {
    ThrowIfFailed(_frame->AudioPut(&_props, static_cast<unsigned int>(_samples.size() * sizeof(Sample)),
                                   reinterpret_cast<const BYTE*>(_samples.data())));
}

template <class Sample>
std::vector<Sample> AudioOf(const Frame& _frame) {
    const MFrameInfo info = InfoOf(_frame);
    const auto* first = reinterpret_cast<const Sample*>(info.audioData);
    return {first, first + info.audioBytes / sizeof(Sample)};
}

// The getters give nothing for a name that the frame does not have.
void SetBlob(const Frame& _frame, const wchar_t* _name, const std::vector<uint8_t>& _bytes);
std::optional<std::vector<uint8_t>> BlobOf(const Frame& _frame, const wchar_t* _name);

void SetText(const Frame& _frame, const wchar_t* _name, std::wstring_view _text);
std::optional<std::wstring> TextOf(const Frame& _frame, const wchar_t* _name);

void SetNumber(const Frame& _frame, const wchar_t* _name, int64_t _number);
std::optional<int64_t> NumberOf(const Frame& _frame, const wchar_t* _name);

}  // namespace kx::test
