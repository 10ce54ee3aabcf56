// All that a frame holds, as a value: copying it copies the picture. Not locked: the frame does that.
#pragma once

#include <optional>
#include <span>

#include "sim/runtime/picture.h"
#include "sim/runtime/values.h"

namespace kx::sim {

struct FrameEvent {
    std::wstring name;
    std::wstring parameter;
};

struct FrameContent {
    AVProps props{};
    MFrameTime time{};
    std::vector<BYTE> audio;
    Values values;
    std::optional<FrameEvent> event;
    Picture picture;

    // The options are "no_fill=true", which leaves out painting the picture black, and "gpu=false", which puts it in
    // system memory whatever the properties say. A frame with a GPU format has no picture that could be read.
    static FrameContent Create(const AVProps& _props, std::wstring_view _options);

    // A copy in the given layout; 0 keeps the layout. Throws kFormatNotUsable for a conversion that is not offered.
    FrameContent Converted(uint32_t _fourCC) const;

    // Throws E_INVALIDARG for a format that is not valid or not that of the audio already held.
    void AppendAudio(const AudProps& _props, std::span<const BYTE> _samples);
    int AudioSamples() const;
    // Empty when there is no such channel.
    std::vector<BYTE> AudioChannel(int _channel) const;

    MVideoBuffer VideoBuffer() const;
};

}  // namespace kx::sim
