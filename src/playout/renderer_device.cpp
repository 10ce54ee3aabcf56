#include "playout/renderer_device.h"

#include "com/error.h"
#include "log/log.h"
#include "media/media_text.h"
#include "playout/playout_settings.h"
#include "runtime/frames.h"

#include <ntv2devicefeatures.h>

namespace kx {
namespace {

// On some boards the first frame store can only capture.
ChannelName PlayingChannel(const ListedChannel& _listed) {
    ChannelName name = _listed.name;
    if (name.channel == NTV2_CHANNEL1 && !NTV2DeviceCanDoFrameStore1Display(_listed.deviceId))
        name.channel = NTV2_CHANNEL2;
    return name;
}

}  // namespace

DeviceMap<MRendererAJA2> MRendererAJA2::EnumDevicesXML(const XMLParse::XMLNodePtr& _root) {
    std::vector<ListedChannel> channels = ListChannels(*_root, Direction::Playout);
    if (!channels.empty()) SetKeyingOptions(*_root, channels.back().boardChannels);
    DeviceMap<MRendererAJA2> devices;
    for (ListedChannel& channel : channels) {
        const auto device = MakeAutoObj<MRendererAJA2>(std::move(channel), _root);
        devices.Add(device->GetName(), device);
    }
    return devices;
}

MRendererAJA2::MRendererAJA2(ListedChannel _channel, const XMLParse::XMLNodePtr& _root)
    : MRenderBase(_channel.name.deviceName, _root),
      m_card(std::move(_channel.card)),
      m_board{*m_card, _channel.deviceId, PlayingChannel(_channel)},
      m_boardChannels(std::move(_channel.boardChannels)),
      m_ipConfig(_channel.deviceId, Direction::Playout, std::move(_channel.ipSettings)),
      m_captions(_root) {}

MRendererAJA2::~MRendererAJA2() = default;

HRESULT MRendererAJA2::Render_OnPropsSet(std::wstring_view _name, std::wstring_view _value) {
    if (_name == kIpConfigProperty) {
        m_ipConfig.Reload(_value, *m_props);
    } else if (_name == kLineOutProperty) {
        const std::lock_guard guard(m_deviceLock);
        if (!m_running) return S_OK;
        Render_Stop();
        Render_Start(GetFormat());
    } else if (_name == kKeyingProperty) {
        // The next frame starts the channel again.
        const std::lock_guard guard(m_deviceLock);
        m_keying = KeyingNamed(_value, m_boardChannels).value_or(m_keying);
        if (m_running) Render_Stop();
    }
    return S_OK;
}

HRESULT MRendererAJA2::Render_Open(const XMLParse::XMLNodePtr& _props) {
    const std::lock_guard guard(m_deviceLock);
    if (m_state != eMS_Closed) {
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ALREADY STARTED", GetName().c_str(), m_board.Channel());
        return S_FALSE;
    }
    if (IsBusy()) {
        KX_LOG(kLogError, L"(%ws, Ch:%d) - DEVICE(CHANNEL) BUSY", GetName().c_str(), m_board.Channel());
        return kChannelBusy;
    }
    // Only an opening publishes them: the tree is shared with the object's other devices.
    LineOutOptionsSet(*_props, m_board);
    m_state = eMS_Stopped;
    return S_OK;
}

HRESULT MRendererAJA2::Render_Start(const AVProps& _format) {
    const std::lock_guard guard(m_deviceLock);
    if (m_running) return S_FALSE;
    const std::optional<OutputFormat> format = OutputFormatOf(m_board.model, _format.video);
    if (!format) return kFormatNotUsable;

    const HRESULT result = ComBoundary([&] {
        // A saved mode, or one set while another device was current, has reached this device through the tree alone.
        m_keying =
            KeyingNamed(m_props->GetAttribute<std::wstring>(kKeyingProperty), m_boardChannels).value_or(m_keying);
        if (!m_board.HasChannels(1)) Throw(kInitNoFrameStore);
        std::optional<OutputPlan> plan =
            MakeOutputPlan(m_board, *format, m_keying, GetLineOutDestination(*m_props, m_board));
        if (!plan) Throw(kFormatNotUsable);
        m_running = std::make_unique<RunningOutput>(m_board, std::move(*plan),
                                                    OutputOwner{m_props, m_captions, m_statistics}, m_ipConfig);
    });
    if (result == kChannelBusy || result == kDeviceBusy) return result;
    m_state = m_running ? eMS_Started : eMS_Stopped;
    if (m_running) {
        SetFormat(_format);
        return S_OK;
    }
    KX_LOG(kLogError, L"Init() FAILED res=%d", result);
    return kFormatNotUsable;
}

HRESULT MRendererAJA2::Render_Frame(IKXFrame* _frame) {
    if (!_frame) return E_INVALIDARG;
    PlayableFrame frame{_frame, KXFrame_InfoGet(_frame)};
    const AVProps& props = frame.info.props;
    KX_LOG(kLogTrace, L"AudProps:%ws, VidProps:%ws", AudProps2Str(props.audio).c_str(),
           VidProps2Str(props.video).c_str());

    // Such a frame must not take a running channel off air.
    const std::optional<OutputFormat> format = OutputFormatOf(m_board.model, props.video);
    const std::optional<ULWord> bytes = format ? PictureBytesOf(frame.info, *format) : std::nullopt;
    if (!format || !bytes) {
        KX_LOG(kLogError, L"(%ws) - the board cannot read %ws of %u bytes", GetName().c_str(),
               VidProps2DebugStr(props.video).c_str(), frame.info.videoBytes);
        return kFormatNotUsable;
    }
    frame.pictureBytes = *bytes;

    std::unique_lock guard(m_deviceLock);
    if (m_running && !m_running->Plays(*format)) Render_Stop();
    if (const HRESULT started = Render_Start(props); FAILED(started)) {
        KX_LOG(kLogError, L"m_apCurrentDevice->Render_Start(%ws)", VidProps2DebugStr(props.video).c_str());
        return started;
    }
    const std::shared_ptr<FrameSlot> slot = m_running->Slot();
    guard.unlock();

    const HRESULT stored = slot->Put(std::move(frame));
    if (FAILED(stored)) KX_LOG(kLogError, L"(%ws) - a frame is DROPPED hr=%08X", GetName().c_str(), stored);
    return FAILED(stored) ? S_FALSE : S_OK;
}

HRESULT MRendererAJA2::Render_Stop() {
    const std::lock_guard guard(m_deviceLock);
    m_running.reset();
    m_state = eMS_Stopped;
    return S_OK;
}

HRESULT MRendererAJA2::Render_Close() {
    const std::lock_guard guard(m_deviceLock);
    Render_Stop();
    m_state = eMS_Closed;
    return S_OK;
}

}  // namespace kx
