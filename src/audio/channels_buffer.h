// Planar audio: equally long runs of bytes, one per channel, that grow at the end and are consumed from the front.
// Sizes and offsets count the bytes of one channel; the owner knows what kind of sample they hold.
//
// It has no lock. Its pointers are used between calls, so the owner has to serialise every use anyway.
#pragma once

#include "audio/sample_convert.h"
#include "com/windows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

class MChannelsBuffer {
public:
    static constexpr int kAllChannels = -1;
    // A channel must stay below this size. A request that does not, or that finds no memory, answers E_OUTOFMEMORY
    // and leaves the buffer without channels.
    static constexpr size_t kMaxAllocSize = size_t{10} * 1024 * 1024;

    // Gives every channel that many live bytes. The old samples are not carried over.
    HRESULT Alloc(size_t _cbChannelSize, int _nChannels, bool _zero);
    // Resizes every channel and keeps its samples. Added channels are silent; with _zero, so are added bytes.
    HRESULT Realloc(size_t _cbChannelSize, int _nChannels, bool _zero);

    // Adds silent channels (S_OK) or removes channels from the end (S_FALSE, also when the count stays).
    HRESULT SetChannelsCount(int _nChannels);
    // The same, but surplus channels are mixed into the kept ones. Answers whether any were.
    bool SetChannels(int _nSetChannels, SampleKind _kind);

    int ChannelsCount() const { return m_channels; }
    size_t ChannelBytes() const { return m_liveBytes; }

    // A channel that does not exist reads as ChannelBytes() of silence. Null beyond the channel's memory.
    uint8_t* GetChannelPtr(int _channel, size_t _offset = 0);
    // The table is good until the next call.
    uint8_t* const* GetChannelsPtrs(size_t _offset = 0, int _nChannels = kAllChannels);

    // Drops bytes from the front without moving the rest. Answers the count as given, or 0 when nothing was held.
    size_t RemoveBytes(size_t _bytes);
    // Drops the samples; the channels and the memory stay.
    void Reset();
    void Free();

    // The destination gets the same channels in the other kind of sample.
    HRESULT ConvertTo32f(MChannelsBuffer& _dest);
    HRESULT ConvertTo16s(MChannelsBuffer& _dest);

private:
    struct alignas(64) CacheLine {
        uint8_t bytes[64];
    };

    HRESULT SetChannelsCount_I(int _nChannels, bool _allocNew);
    HRESULT Reserve(int _channels, size_t _liveBytes);
    HRESULT Transfer(SampleKind _fromKind, MChannelsBuffer& _dest, SampleKind _toKind);
    uint8_t* Plane(int _channel) const;

    std::unique_ptr<CacheLine[]> m_memory;  // the planes, one behind the other
    int m_planes = 0;
    size_t m_capacity = 0;  // of one plane
    int m_channels = 0;
    size_t m_nStartOffset = 0;
    size_t m_liveBytes = 0;
    std::array<uint8_t*, kMaxAudioChannels> m_pointers{};
    std::vector<uint8_t> m_zeroChannel;
};

}  // namespace kx
