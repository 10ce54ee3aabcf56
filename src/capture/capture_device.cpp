#include "capture/capture_device.h"

#include <algorithm>

#include "aja/format_maps.h"
#include "capture/capture_settings.h"
#include "capture/input_choice.h"
#include "com/error.h"
#include "framework/format_rules.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/video_props.h"

#include <ntv2devicefeatures.h>

namespace kx {
namespace {

constexpr ULWord kApplicationCode = NTV2_FOURCC('\'', 'Q', 'N', '\'');
constexpr int kIpAudioChannels = 16;

// A start without sound captures all the board's channels, as one that asks for no number does.
AudProps AsAsked(AudProps _audio) {
    _audio.channels = std::max(_audio.channels, 0);
    return _audio;
}

}  // namespace

DeviceMap<MCaptureBase> MCaptureAJA2::EnumDevicesXML(const XMLParse::XMLNodePtr& _root) {
    DeviceMap<MCaptureBase> devices;
    for (ListedChannel& channel : ListChannels(*_root, Direction::Capture)) {
        const auto device = MakeAutoObj<MCaptureAJA2>(std::move(channel), _root);
        devices.Add(device->GetName(), device);
    }
    return devices;
}

MCaptureAJA2::MCaptureAJA2(ListedChannel _channel, const XMLParse::XMLNodePtr& _root)
    : MCaptureBase(_channel.name.deviceName, _root),
      m_card(std::move(_channel.card)),
      m_board{*m_card, _channel.deviceId, _channel.name},
      m_ipConfig(_channel.deviceId, Direction::Capture, std::move(_channel.ipSettings)) {}

MCaptureAJA2::~MCaptureAJA2() {
    ComBoundary([this] { Capture_Close(); });
}

bool MCaptureAJA2::CheckVidProps(const VidProps& _video) {
    if (!VidProps_IsSet(_video)) return true;
    if (_video.videoFormat & (kFormatDoubleWidth | kFormatDoubleHeight)) return false;
    if (!Img_IsSameFourCC(_video.fourCC, kFourCC_UYVY) && _video.fourCC != kFourCC_ARGB32) return false;
    return NTV2DeviceCanDoVideoFormat(m_board.model, VideoFormat2NTV2(_video.videoFormat, m_board.model));
}

bool MCaptureAJA2::CheckAudProps(const AudProps& _audio) {
    if (_audio.channels < 1) return true;
    const bool boardSamples = _audio.bitsPerSample == kBoardSampleBits;
    const bool usualRate = _audio.sampleRate == SamplesPerSecond(NTV2_AUDIO_48K);
    if (m_ipConfig.IsIpBoard()) return boardSamples && usualRate && _audio.channels == kIpAudioChannels;
    if (!AudProps_IsValid(_audio)) return true;

    const bool highRate =
        _audio.sampleRate == SamplesPerSecond(NTV2_AUDIO_96K) && NTV2DeviceCanDoAudio96K(m_board.model);
    const int most = NTV2DeviceGetMaxAudioChannels(m_board.model);
    const bool usualCount = _audio.channels == 2 || _audio.channels == 6 || _audio.channels == 8;
    return boardSamples && (usualRate || highRate) && (usualCount ? _audio.channels <= most : _audio.channels == most);
}

HRESULT MCaptureAJA2::Capture_OnPropsSet(std::wstring_view _name, std::wstring_view _value) {
    if (_name == kAudioEnabledProperty) {
        m_audioEnabled = _value == L"true";
    } else if (_name == kLineInProperty) {
        const std::lock_guard guard(m_deviceLock);
        OnLineIn(_value);
    } else if (_name == kIpConfigProperty) {
        m_ipConfig.Reload(_value, *m_props);
    }
    return S_OK;
}

void MCaptureAJA2::OnLineIn(std::wstring_view _value) {
    const std::optional<NTV2IOKind> kind = InputKindNamed(_value);
    if (!m_running || !kind || m_running->Reads(*kind)) return;
    StopRunning();
    const HRESULT result = Start(m_wanted, m_callback, true);
    if (FAILED(result)) {
        KX_LOG(kLogError, L"(%ws) - restart for \"line-in\" FAILED hr=%08X", GetName().c_str(), result);
        m_stream.reset();  // the device is stopped, as after a stop
    }
}

HRESULT MCaptureAJA2::Capture_Open(const XMLParse::XMLNodePtr& _props) {
    const std::lock_guard guard(m_deviceLock);
    if (!KX_ASSERT_TEXT(_props, "_pNodeWithAttributesInfo")) return E_FAIL;
    if (m_state != eMS_Closed) {
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ALREADY SRTARTED", GetName().c_str(), m_board.Channel());
        return S_FALSE;
    }
    if (IsBusy()) {
        KX_LOG(kLogError, L"(%ws, Ch:%d) - DEVICE(CHANNAL) BUSY", GetName().c_str(), m_board.Channel());
        return S_FALSE;
    }
    SetInputOptions(*_props, m_board.model);
    TakeStream();
    m_state = eMS_Stopped;
    return S_OK;
}

void MCaptureAJA2::TakeStream() {
    if (!m_stream.emplace(*m_card, m_board.name, kApplicationCode).IsHeld()) KX_LOG(kLogWarning, L"In use by App (QN)");
}

HRESULT MCaptureAJA2::Capture_Start(const AVProps& _wanted, MFrameCallback* _callback) {
    const std::lock_guard guard(m_deviceLock);
    const bool wasStarted = m_state == eMS_Started;
    const bool opens = m_state == eMS_Closed;
    const bool hadStream = m_stream.has_value();
    if (opens) {
        if (const HRESULT opened = Capture_Open(m_props); FAILED(opened)) return opened;
        // Someone holds the channel: the open said so, and left the device closed.
        if (m_state == eMS_Closed) return kChannelBusy;
    } else if (wasStarted) {
        // Sound that is asked for otherwise than the running capture's restarts too: a format that the host sets
        // restarts in place. Sound that is switched off asks for nothing, and the switch works while the capture runs.
        const bool sameAudio =
            _wanted.audio.channels == kAudioDisabled || IsSameFormat(AsAsked(_wanted.audio), AsAsked(m_wanted.audio));
        if (VidProps_IsEqual(_wanted.video, GetFormat().video) && sameAudio) return S_FALSE;
        StopRunning();
    }
    if (!KX_ASSERT_TEXT(m_state == eMS_Stopped, "m_eState == eMS_Stopped")) return kChannelBusy;
    // A device that a stop or a failed start left open runs with the stream all the same.
    if (!m_stream) TakeStream();
    const HRESULT started = Start(_wanted, _callback, wasStarted);
    // A start that failed gives back the board's stream when it was this start that took it, or when it stopped a
    // running capture to start again: the device stays open, as after a stop.
    if (FAILED(started) && (!hadStream || wasStarted)) m_stream.reset();
    return started;
}

HRESULT MCaptureAJA2::Start(const AVProps& _wanted, MFrameCallback* _callback, bool _resumes) {
    m_wanted = _wanted;
    m_callback = _callback;
    return ComBoundary([&] {
        const InputOwner owner{m_props, m_audioEnabled, _callback,
                               [this](const AVProps& _format) { SetFormat(_format); }, _resumes};
        m_running = std::make_unique<RunningInput>(m_board, owner, m_wanted, m_ipConfig);
        m_state = eMS_Started;
    });
}

HRESULT MCaptureAJA2::Capture_Stop() {
    const std::lock_guard guard(m_deviceLock);
    StopRunning();
    m_stream.reset();
    return S_OK;
}

// A restart in place keeps the stream, which another application could otherwise take in between.
void MCaptureAJA2::StopRunning() {
    if (!m_running) return;
    const DeliveryInterrupt interrupt(m_callback);
    m_running.reset();
    SetFormat({});
    m_state = eMS_Stopped;
}

HRESULT MCaptureAJA2::Capture_Close() {
    const std::lock_guard guard(m_deviceLock);
    Capture_Stop();
    m_callback = nullptr;
    m_state = eMS_Closed;
    return S_OK;
}

}  // namespace kx
