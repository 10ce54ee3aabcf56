// Moves samples between vectors and an MChannelsBuffer.
#pragma once

#include "audio/channels_buffer.h"

#include <algorithm>
#include <vector>

namespace kx::test {

template <class Sample>
using Planes = std::vector<std::vector<Sample>>;

// The first plane sets the size for the whole buffer, so there must be at least one plane and no
// other may be longer.
template <class Sample>
MChannelsBuffer BufferOf(const Planes<Sample>& _planes) {
    MChannelsBuffer buffer;
    buffer.Alloc(_planes.front().size() * sizeof(Sample), static_cast<int>(_planes.size()), false);
    int channel = 0;
    for (const auto& plane : _planes)
        std::ranges::copy(plane, reinterpret_cast<Sample*>(buffer.GetChannelPtr(channel++)));
    return buffer;
}

// Copies the samples out, so the result outlives later changes to the buffer. Sample must be the
// type really stored, since the bytes are only reinterpreted.
template <class Sample>
Planes<Sample> PlanesOf(MChannelsBuffer& _buffer) {
    Planes<Sample> planes;
    for (int channel = 0; channel < _buffer.ChannelsCount(); ++channel) {
        const auto* first = reinterpret_cast<const Sample*>(_buffer.GetChannelPtr(channel));
        planes.emplace_back(first, first + _buffer.ChannelBytes() / sizeof(Sample));
    }
    return planes;
}

}  // namespace kx::test
