/*
 * Gathers one channel of successive frames as 16-bit samples and cuts it into windows. Magnitude
 * rates each window for the wanted frequency, and the result goes to the caller's average. Samples
 * that do not fill a window stay in the buffer for the next frame.
 */
#include "stats/tone_detector.h"

#include "base/numbers.h"
#include "com/ptr.h"
#include "log/log.h"
#include "runtime/frames.h"

#include <kestrix/frame.h>

#include <cmath>
#include <numbers>

namespace kx {
namespace {

constexpr int kHighestTone = 48000;
constexpr int kChannel = 0;
constexpr int kWindowMs = 50;

// One term of the discrete Fourier transform by Goertzel's recurrence, in whole units of full scale.
int Magnitude(std::span<const int16_t> _samples, int _hertz, int _sampleRate) {
    if (_hertz >= _sampleRate) return 0;
    const double angle = 2 * std::numbers::pi * _hertz / _sampleRate;
    const double cosine = std::cos(angle);
    double last = 0;
    double beforeLast = 0;
    // The new value is computed from both old ones before the exchange, which then moves the old
    // last value into beforeLast.
    for (const int16_t sample : _samples) beforeLast = std::exchange(last, sample + 2 * cosine * last - beforeLast);

    constexpr double kFullScale = 32768;
    // Rounding each part to whole units turns weak traces of the frequency into 0.
    const double real = std::nearbyint((last * cosine - beforeLast) / kFullScale);
    const double imaginary = std::nearbyint(last * std::sin(angle) / kFullScale);
    return static_cast<int>(std::min<double>(std::sqrt(real * real + imaginary * imaginary), INT16_MAX));
}

}  // namespace

HRESULT MToneDetector::PutFrame(IUnknown* _frame, int _nToneDetect, MAverageCalc& _magnitudes) {
    const CComPtr<IKXFrame> frame = Query<IKXFrame>(_frame);
    if (!frame) return E_NOINTERFACE;
    KX_LOG(kLogTrace, L"_nToneDetect=%d, _nDetectCh=%d, _nBuffSize=%d", _nToneDetect, kChannel, kWindowMs);
    if (_nToneDetect < 1 || _nToneDetect > kHighestTone) return E_INVALIDARG;

    const AVProps props = KXFrame_AVPropsGet(_frame);
    unsigned int bytes = 0;
    BYTE* data = nullptr;
    // The byte count starts at 0, so a call that stores nothing ends in E_INVALIDARG below.
    frame->AudioGet(kChannel, 0, &bytes, &data);
    if (bytes == 0 || !AudProps_IsValid(props.audio)) return E_INVALIDARG;

    // The window is measured at the audio's own rate, so that it lasts as long at every rate.
    AudProps oneChannel = props.audio;
    // The data holds a single channel, so the description passed with it must say so, however many
    // the frame has.
    oneChannel.channels = 1;
    m_audBuffer.ChangeAudProps({.channels = 1, .sampleRate = oneChannel.sampleRate, .bitsPerSample = 16});
    m_audBuffer.PutAudio(oneChannel, data, bytes, false);

    // This is 2400 samples at 48 kHz and 2205 at 44.1 kHz.
    const int window = RoundToInt(props.audio.sampleRate * double{kWindowMs} / 1000);
    KX_LOG(kLogTrace, L"Samples have:%d, Need:%d", m_audBuffer.SamplesCount(), window);
    // Exactly one window is not enough; the loop below tests the same way, so S_OK means that at
    // least one magnitude was added.
    if (m_audBuffer.SamplesCount() <= window) return S_FALSE;
    while (m_audBuffer.SamplesCount() > window) {
        uint8_t* samples = nullptr;
        const size_t count = m_audBuffer.GetAudio(&samples, window);
        const int magnitude =
            Magnitude({reinterpret_cast<const int16_t*>(samples), count}, _nToneDetect, oneChannel.sampleRate);
        _magnitudes.AddTime(magnitude);
        KX_LOG(kLogTrace, L"Tone detected, dblMagnitude=%d", magnitude);
        // Dropping only half makes the windows overlap. At 48 kHz, 5000 buffered samples give
        // windows at 5000, 3800 and 2600, and 1400 remain.
        m_audBuffer.RemoveAudio(window / 2);
    }
    return S_OK;
}

}  // namespace kx
