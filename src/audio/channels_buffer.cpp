#include "audio/channels_buffer.h"

#include "base/numbers.h"
#include "log/log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace kx {
namespace {

constexpr size_t kAllocWarningSize = size_t{5} * 1024 * 1024;
constexpr size_t kReallocWarningSize = size_t{1024} * 1024;

// The size plus at least 8 KiB, in steps of 16 KiB.
constexpr size_t RoundedCapacity(size_t _size) {
    return (_size + 0x5FFF) & ~size_t{0x3FFF};
}

// Planes a multiple of 4 KiB apart would all compete for one set of the cache, so each starts a few lines later.
constexpr size_t PlaneStride(size_t _capacity) {
    return _capacity + 320;
}

int ForLog(size_t _size) {
    return static_cast<int>(std::min<size_t>(_size, INT_MAX));
}

// Calls _add(into, from) for each step of mixing _held channels down to _kept.
template <class Add>
void Fold(int _held, int _kept, Add _add) {
    constexpr int kLeft = 0;
    constexpr int kRight = 1;
    constexpr int kCentre = 2;
    constexpr int kLowFrequency = 3;
    const auto toBothSides = [&](int _from) {
        _add(kLeft, _from);
        _add(kRight, _from);
    };
    const auto toOwnSide = [&](int _first) {
        for (int from = _first; from < _held; ++from) _add(from % 2, from);
    };

    if (_kept == 1) {
        for (int from = 1; from < _held; ++from) _add(kLeft, from);
    } else if (_held == 3) {
        toBothSides(kCentre);
    } else if (_held == 6 && _kept == 3) {
        _add(kCentre, kLowFrequency);
    } else if (_held == 6) {
        toBothSides(kCentre);
        toBothSides(kLowFrequency);
        toOwnSide(std::max(kLowFrequency + 1, _kept));
    } else {
        toOwnSide(_kept);
    }
}

}  // namespace

HRESULT MChannelsBuffer::Alloc(size_t _cbChannelSize, int _nChannels, bool _zero) {
    if (_cbChannelSize > kAllocWarningSize) {
        KX_LOG(kLogTrace, L"WARNING !!! MChannelsBuffer::Alloc() - TOO BIG ALLOCATION:%s\n",
               Bytes2Str(_cbChannelSize).c_str());
    }
    if (_cbChannelSize >= kMaxAllocSize) {
        KX_LOG(kLogError, L"MChannelsBuffer::Alloc() - allocated size (%d) is bigger than allowed (%u)",
               ForLog(_cbChannelSize), ForLog(kMaxAllocSize));
        Free();
        return E_OUTOFMEMORY;
    }

    Reset();
    if (_nChannels >= 0) SetChannelsCount_I(_nChannels, false);
    if (const HRESULT hr = Reserve(m_channels, _cbChannelSize); FAILED(hr)) return hr;
    m_liveBytes = m_channels > 0 ? _cbChannelSize : 0;
    for (int channel = 0; _zero && channel < m_channels; ++channel) std::memset(Plane(channel), 0, m_liveBytes);
    return S_OK;
}

HRESULT MChannelsBuffer::Realloc(size_t _cbChannelSize, int _nChannels, bool _zero) {
    if (_cbChannelSize > kReallocWarningSize) {
        KX_LOG(kLogTrace, L"WARNING !!! MChannelsBuffer::Realloc() - TOO BIG ALLOCATION:%s\n",
               Bytes2Str(_cbChannelSize).c_str());
    }
    if (_cbChannelSize >= kMaxAllocSize) {
        KX_LOG(kLogError, L"MChannelsBuffer::Realloc() - reallocated size (%d) is bigger than allowed (%u)",
               ForLog(_cbChannelSize), ForLog(kMaxAllocSize));
        Free();
        return E_OUTOFMEMORY;
    }

    if (_nChannels >= 0 && _nChannels < m_channels) SetChannelsCount_I(_nChannels, false);
    const size_t kept = std::min(m_liveBytes, _cbChannelSize);
    m_liveBytes = kept;
    if (const HRESULT hr = Reserve(m_channels, _cbChannelSize); FAILED(hr)) return hr;
    for (int channel = 0; _zero && channel < m_channels; ++channel)
        std::memset(Plane(channel) + m_nStartOffset + kept, 0, _cbChannelSize - kept);
    if (m_channels > 0 || _nChannels > 0) m_liveBytes = _cbChannelSize;
    return _nChannels > m_channels ? SetChannelsCount_I(_nChannels, true) : S_OK;
}

HRESULT MChannelsBuffer::SetChannelsCount(int _nChannels) {
    return SetChannelsCount_I(_nChannels, true);
}

// Without _allocNew an added channel has no memory until the caller reserves it.
HRESULT MChannelsBuffer::SetChannelsCount_I(int _nChannels, bool _allocNew) {
    KX_ASSERT_TEXT(_nChannels <= kMaxAudioChannels, "_nChannels <= (128)");
    const int before = m_channels;
    const int after = std::clamp(_nChannels, 0, kMaxAudioChannels);
    KX_LOG(kLogTrace, L"Ch:%d->%d AllocNew:%d AllocSize:%d Size:%d(%d) Offset:%d", before, after, _allocNew,
           ForLog(m_capacity), ForLog(m_nStartOffset + m_liveBytes), ForLog(m_liveBytes), ForLog(m_nStartOffset));

    if (_allocNew && after > before) {
        if (const HRESULT hr = Reserve(after, m_liveBytes); FAILED(hr)) return hr;
        for (int channel = before; channel < after; ++channel)
            std::memset(Plane(channel) + m_nStartOffset, 0, m_liveBytes);
    }
    m_channels = after;
    if (after == 0) Reset();
    return after > before ? S_OK : S_FALSE;
}

bool MChannelsBuffer::SetChannels(int _nSetChannels, SampleKind _kind) {
    if (!KX_ASSERT(_nSetChannels > 0)) return false;
    const bool folds = _nSetChannels < m_channels && m_liveBytes > 0;
    if (folds) {
        KX_ASSERT_TEXT(m_liveBytes % SampleBytes(_kind) == 0, "ChannelBytes() % ( _b32f ? 4 : 2) == 0");
        Fold(m_channels, _nSetChannels, [&](int _into, int _from) {
            Audio_AddSamples(_kind, GetChannelPtr(_from), GetChannelPtr(_into), m_liveBytes / SampleBytes(_kind));
        });
    }
    SetChannelsCount_I(_nSetChannels, !folds);
    return folds;
}

uint8_t* MChannelsBuffer::GetChannelPtr(int _channel, size_t _offset) {
    if (_channel >= 0 && _channel < m_channels)
        return _offset < m_capacity - m_nStartOffset ? Plane(_channel) + m_nStartOffset + _offset : nullptr;
    m_zeroChannel.assign(m_liveBytes, 0);
    return m_zeroChannel.empty() ? nullptr : m_zeroChannel.data();
}

uint8_t* const* MChannelsBuffer::GetChannelsPtrs(size_t _offset, int _nChannels) {
    const int count = _nChannels < 0 ? m_channels : std::min(_nChannels, kMaxAudioChannels);
    m_pointers.fill(nullptr);
    for (int channel = 0; channel < count; ++channel)
        m_pointers[static_cast<size_t>(channel)] = GetChannelPtr(channel, _offset);
    return m_pointers.data();
}

size_t MChannelsBuffer::RemoveBytes(size_t _bytes) {
    const size_t reported = m_liveBytes > 0 ? _bytes : 0;
    if (_bytes >= m_liveBytes) {
        Reset();
    } else {
        m_nStartOffset += _bytes;
        m_liveBytes -= _bytes;
    }
    return reported;
}

void MChannelsBuffer::Reset() {
    m_nStartOffset = 0;
    m_liveBytes = 0;
}

void MChannelsBuffer::Free() {
    *this = MChannelsBuffer();
}

HRESULT MChannelsBuffer::ConvertTo32f(MChannelsBuffer& _dest) {
    return Transfer(SampleKind::Int16, _dest, SampleKind::Float);
}

HRESULT MChannelsBuffer::ConvertTo16s(MChannelsBuffer& _dest) {
    return Transfer(SampleKind::Float, _dest, SampleKind::Int16);
}

HRESULT MChannelsBuffer::Transfer(SampleKind _fromKind, MChannelsBuffer& _dest, SampleKind _toKind) {
    const size_t samples = m_liveBytes / SampleBytes(_fromKind);
    if (const HRESULT hr = _dest.Alloc(samples * SampleBytes(_toKind), m_channels, false); FAILED(hr)) return hr;
    for (int channel = 0; channel < m_channels; ++channel)
        Audio_ConvertSamples(_fromKind, GetChannelPtr(channel), _toKind, _dest.GetChannelPtr(channel), samples);
    return S_OK;
}

// Makes room for _liveBytes behind the start offset in that many planes. Samples move only when it cannot be helped.
HRESULT MChannelsBuffer::Reserve(int _channels, size_t _liveBytes) {
    if (_channels == 0) return S_OK;
    if (_channels <= m_planes && _liveBytes <= m_capacity) {
        if (m_nStartOffset + _liveBytes <= m_capacity) return S_OK;
        for (int channel = 0; channel < m_channels; ++channel)
            std::memmove(Plane(channel), Plane(channel) + m_nStartOffset, m_liveBytes);
        m_nStartOffset = 0;
        return S_OK;
    }

    const size_t capacity = std::max(m_capacity, RoundedCapacity(_liveBytes));
    const size_t linesPerPlane = PlaneStride(capacity) / sizeof(CacheLine);
    std::unique_ptr<CacheLine[]> memory(new (std::nothrow) CacheLine[linesPerPlane * static_cast<size_t>(_channels)]);
    if (!memory) {
        Free();
        return E_OUTOFMEMORY;
    }
    for (int channel = 0; m_liveBytes > 0 && channel < m_channels; ++channel) {
        std::memcpy(&memory[linesPerPlane * static_cast<size_t>(channel)], Plane(channel) + m_nStartOffset,
                    m_liveBytes);
    }
    m_memory = std::move(memory);
    m_planes = _channels;
    m_capacity = capacity;
    m_nStartOffset = 0;
    return S_OK;
}

uint8_t* MChannelsBuffer::Plane(int _channel) const {
    return reinterpret_cast<uint8_t*>(m_memory.get()) + PlaneStride(m_capacity) * static_cast<size_t>(_channel);
}

}  // namespace kx
