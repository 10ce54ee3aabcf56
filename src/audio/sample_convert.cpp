/*
 * Moves samples between interleaved and planar storage, converts their format on the way, and
 * mixes one run into another. PathsOf picks the Conversion instances for an interleaved format,
 * and Split or Join then has Walk cover the block: Tile handles four channels by four samples at
 * once, Strided whatever is left over. Converting planar runs needs no transposing and goes
 * through Flat. Nothing is kept between calls.
 */
#include "audio/sample_convert.h"

#include "audio/sample_lanes.h"
#include "log/log.h"

#include <algorithm>
#include <cstring>

namespace kx {
namespace {

using namespace lanes;

// One conversion in its three shapes. Split and Join work on tiles of four samples by four channels.
template <class From, Lanes (*Convert)(Lanes), class To>
struct Conversion {
    // What fills no tile is gathered into one register's worth, so nothing beyond the samples is touched.
    static void Strided(const uint8_t* _from, size_t _fromStride, uint8_t* _to, size_t _toStride, size_t _samples) {
        // In a short last group the unused places hold zeros or samples of the group before. They
        // are converted along with the rest, but only count results are copied out. Seven samples
        // make a group of four and one of three.
        uint8_t gathered[kCount * From::kBytes]{};
        uint8_t converted[kCount * To::kBytes];
        for (size_t first = 0; first < _samples; first += kCount) {
            const size_t count = std::min(kCount, _samples - first);
            for (size_t i = 0; i < count; ++i)
                std::memcpy(gathered + i * From::kBytes, _from + (first + i) * _fromStride, From::kBytes);
            To::Store(converted, Convert(From::Load(gathered)));
            // Copying sample by sample leaves the bytes between two strides alone; in interleaved
            // output these belong to the other channels.
            for (size_t i = 0; i < count; ++i)
                std::memcpy(_to + (first + i) * _toStride, converted + i * To::kBytes, To::kBytes);
        }
    }

    // Reads four rows of four samples and writes them as columns.
    template <class Row, class Column>
    static void Tile(Row _row, Column _column) {
        // Load brings each storage width into the same lanes, so a single Transpose serves every
        // pair of formats.
        Lanes a = Convert(From::Load(_row(0)));
        Lanes b = Convert(From::Load(_row(1)));
        Lanes c = Convert(From::Load(_row(2)));
        Lanes d = Convert(From::Load(_row(3)));
        Transpose(a, b, c, d);
        To::Store(_column(0), a);
        To::Store(_column(1), b);
        To::Store(_column(2), c);
        To::Store(_column(3), d);
    }

    static void Flat(const uint8_t* _from, uint8_t* _to, size_t _samples) {
        size_t at = 0;
        for (; at + kCount <= _samples; at += kCount)
            To::Store(_to + at * To::kBytes, Convert(From::Load(_from + at * From::kBytes)));
        // Takes the last samples that fill no register; with none left, its loop does not run.
        Strided(_from + at * From::kBytes, From::kBytes, _to + at * To::kBytes, To::kBytes, _samples - at);
    }

    static void Split(const uint8_t* _from, uint8_t* const* _to, size_t _channels, size_t _samples) {
        // One step in time skips a sample of every channel. With six 16-bit channels the stride is
        // 12 bytes, and channel 2 of sample 3 lies at 3 * 12 + 2 * 2 = 40.
        const size_t stride = _channels * From::kBytes;
        const auto from = [=](size_t _channel, size_t _at) { return _from + _at * stride + _channel * From::kBytes; };
        const auto to = [=](size_t _channel, size_t _at) { return _to[_channel] + _at * To::kBytes; };
        Walk(
            _channels, _samples,
            [=](size_t _channel, size_t _at) {
                // A row is one moment across four neighbouring channels; after the transpose, each
                // register holds four successive samples of one channel.
                Tile([=](size_t _i) { return from(_channel, _at + _i); },
                     [=](size_t _i) { return to(_channel + _i, _at); });
            },
            [=](size_t _channel, size_t _at) {
                Strided(from(_channel, _at), stride, to(_channel, _at), To::kBytes, _samples - _at);
            });
    }

    static void Join(const uint8_t* const* _from, uint8_t* _to, size_t _channels, size_t _samples) {
        const size_t stride = _channels * To::kBytes;
        const auto from = [=](size_t _channel, size_t _at) { return _from[_channel] + _at * From::kBytes; };
        const auto to = [=](size_t _channel, size_t _at) { return _to + _at * stride + _channel * To::kBytes; };
        Walk(
            _channels, _samples,
            [=](size_t _channel, size_t _at) {
                // The mirror image of Split: a row is four successive samples of one channel, and
                // a column is one moment across four channels.
                Tile([=](size_t _i) { return from(_channel + _i, _at); },
                     [=](size_t _i) { return to(_channel, _at + _i); });
            },
            [=](size_t _channel, size_t _at) {
                Strided(from(_channel, _at), From::kBytes, to(_channel, _at), stride, _samples - _at);
            });
    }

    // Visits every whole tile, then the rest of each channel.
    template <class OnTile, class OnRest>
    static void Walk(size_t _channels, size_t _samples, OnTile _onTile, OnRest _onRest) {
        // With 6 channels and 10 samples, the tiles cover channels 0 to 3 up to sample 8. The rest
        // is then samples 8 and 9 of those four, and all ten samples of channels 4 and 5. Mono and
        // stereo have no tiles, so they go through the rest entirely.
        const size_t tiledChannels = _channels - _channels % kCount;
        const size_t tiledSamples = _samples - _samples % kCount;
        // Time is the outer loop, so the interleaved side is passed through from front to back.
        for (size_t at = 0; at < tiledSamples; at += kCount) {
            for (size_t channel = 0; channel < tiledChannels; channel += kCount) _onTile(channel, at);
        }
        for (size_t channel = 0; channel < _channels; ++channel)
            _onRest(channel, channel < tiledChannels ? tiledSamples : 0);
    }
};

using Copy16 = Conversion<Width16, Unchanged, Width16>;
using Copy32 = Conversion<Width32, Unchanged, Width32>;
using FloatToInt16 = Conversion<Width32, FromFloat<16>, Width16>;

// The ways in and out of storage for one interleaved sample format.
struct Paths {
    // The signatures of Split and Join do not depend on the formats, so the types taken from
    // Copy32 fit every Conversion.
    decltype(&Copy32::Split) splitToInt16;
    decltype(&Copy32::Split) splitToFloat;
    decltype(&Copy32::Join) join;
};

// Splitting can produce either kind of sample, but joining expects one: 16-bit planes for the
// 16-bit format, float planes for all the others.
constexpr Paths kInt16Paths = {Copy16::Split, Conversion<Width16, ToFloatCentred<16>, Width32>::Split, Copy16::Join};
constexpr Paths kInt24Paths = {Conversion<Width24, DropLowBits<8>, Width16>::Split,
                               Conversion<Width24, ToFloatCentred<24>, Width32>::Split,
                               Conversion<Width32, FromFloatCentred<24>, Width24>::Join};
constexpr Paths kInt32Paths = {Conversion<Width32, DropLowBits<16>, Width16>::Split,
                               Conversion<Width32, ToFloat<32>, Width32>::Split,
                               Conversion<Width32, FromFloat<32>, Width32>::Join};
constexpr Paths kFloatPaths = {FloatToInt16::Split, Copy32::Split, Copy32::Join};

const Paths& PathsOf(const AudProps& _props) {
    switch (_props.bitsPerSample) {
    case 16: return kInt16Paths;
    // Samples of 20 bits are read and written as three bytes, just like those of 24.
    case 20:
    case 24: return kInt24Paths;
    case 32: return kInt32Paths;
    // Every depth not listed is taken as float.
    default: return kFloatPaths;
    }
}

Lanes Add(SampleKind _kind, Lanes _a, Lanes _b) {
    // 16-bit sums stop at the limits instead of wrapping: 30000 + 10000 gives 32767. Float sums
    // are not limited and may exceed 1.
    if (_kind == SampleKind::Int16) return _mm_adds_epi16(_a, _b);
    return _mm_castps_si128(_mm_add_ps(_mm_castsi128_ps(_a), _mm_castsi128_ps(_b)));
}

}  // namespace

void Audio_SplitChannels(const AudProps& _audProps, const void* _interleaved, size_t _samples,
                         uint8_t* const* _channels, const AudProps* _destAudio) {
    // Without a destination format, the planes get the kind of sample that belongs to the source
    // format.
    const AudProps& dest = _destAudio ? *_destAudio : _audProps;
    KX_ASSERT_TEXT(dest.channels >= _audProps.channels && dest.sampleRate == _audProps.sampleRate,
                   "_pDestAudio->nChannels >= _pAudProps->nChannels && "
                   "_pDestAudio->nSamplesPerSec == _pAudProps->nSamplesPerSec");
    if (!_interleaved || !_channels || _samples == 0) return;
    const Paths& paths = PathsOf(_audProps);
    const auto split = StoredKind(dest) == SampleKind::Int16 ? paths.splitToInt16 : paths.splitToFloat;
    // Only the source's channels are written. If the destination has more, the caller has to fill
    // the others.
    split(static_cast<const uint8_t*>(_interleaved), _channels, static_cast<size_t>(_audProps.channels), _samples);
}

void Audio_JoinChannels(const AudProps& _audProps, const uint8_t* const* _ppbInAudio, size_t _samples,
                        void* _interleaved) {
    KX_ASSERT(_ppbInAudio);
    if (!_ppbInAudio || !_interleaved || _samples == 0) return;
    PathsOf(_audProps).join(_ppbInAudio, static_cast<uint8_t*>(_interleaved), static_cast<size_t>(_audProps.channels),
                            _samples);
}

void Audio_ConvertSamples(SampleKind _fromKind, const uint8_t* _from, SampleKind _toKind, uint8_t* _to,
                          size_t _samples) {
    // Equal kinds are copied bit for bit; the branches below can thus rely on the source being the
    // other kind.
    if (_fromKind == _toKind)
        std::copy_n(_from, _samples * SampleBytes(_toKind), _to);
    else if (_toKind == SampleKind::Float)
        Conversion<Width16, ToFloat<16>, Width32>::Flat(_from, _to, _samples);
    else
        FloatToInt16::Flat(_from, _to, _samples);
}

void Audio_AddSamples(SampleKind _kind, const uint8_t* _from, uint8_t* _into, size_t _samples) {
    const size_t bytes = _samples * SampleBytes(_kind);
    size_t at = 0;
    // Width32 merely moves 16 bytes here, whatever they hold: four floats or eight 16-bit samples.
    // Add tells them apart.
    for (; at + sizeof(Lanes) <= bytes; at += sizeof(Lanes))
        Width32::Store(_into + at, Add(_kind, Width32::Load(_into + at), Width32::Load(_from + at)));
    if (at == bytes) return;

    // The tail is added in zeroed registers, so no byte past either run is read or written. Eleven
    // 16-bit samples are 22 bytes: one full register, then 6 bytes here. The tail holds whole
    // samples, because both the register and the total are multiples of the sample size.
    Lanes a = _mm_setzero_si128();
    Lanes b = _mm_setzero_si128();
    std::memcpy(&a, _into + at, bytes - at);
    std::memcpy(&b, _from + at, bytes - at);
    const Lanes sum = Add(_kind, a, b);
    std::memcpy(_into + at, &sum, bytes - at);
}

}  // namespace kx
