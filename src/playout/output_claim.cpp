#include "playout/output_claim.h"

#include <algorithm>

#include "aja/board_call.h"
#include "aja/format_maps.h"
#include "aja/object_settings.h"
#include "aja/setup_lock.h"
#include "playout/output_setup.h"
#include "playout/playout_settings.h"

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

constexpr ULWord kRingOptions = AUTOCIRCULATE_WITH_RP188 | AUTOCIRCULATE_WITH_LTC | AUTOCIRCULATE_WITH_ANC;
constexpr ULWord kDemoApplicationCode = NTV2_FOURCC('D', 'E', 'M', 'O');

// A source that the board refuses, or does not have, leaves it running free.
Setting<NTV2ReferenceSource> ReferenceOrFreeRun(NTV2DeviceID _model) {
    Setting<NTV2ReferenceSource> setting = Reference();
    setting.write = [_model, write = setting.write](CNTV2Card& _card, NTV2ReferenceSource _source) {
        if (CanSelectReference(_model, _source) && write(_card, _source)) return true;
        KX_LOG(kLogWarning, L"m_Device.SetReference(%d) - FAILED. Set NTV2_REFERENCE_FREERUN", _source);
        return KX_BOARD_TRY(write(_card, NTV2_REFERENCE_FREERUN));
    };
    return setting;
}

}  // namespace

OutputClaim::OutputClaim(const BoardChannel& _board, OutputPlan _plan, XMLParse::XMLNodeImpl& _props,
                         const IpConfig& _ipConfig)
    : m_board(_board), m_plan(std::move(_plan)), m_locks(_board.name), m_changes(_board.card) {
    TakeChannels();
    if (m_plan.HdmiProgramme() && !SharedSetting::UnlessReliedOn(m_board, BoardSetting::HdmiLine, [] {})) RefuseHdmi();
    TakeFormat(_props.GetAttribute<bool>(kMultiFormatProperty, true));
    Init(_props);
    int unused = 0;
    _ipConfig.SetupBoard2110({m_board, m_changes}, m_plan.format.video, unused);
    StopAbandonedRings(m_board, m_plan.format.video, m_multiformat, m_locks);
    InitRing();
}

// Below 4K the output goes on showing its last picture, until the next start.
OutputClaim::~OutputClaim() {
    ComBoundary([this] {
        CNTV2Card& card = m_board.card;
        if (m_plan.layout != OutputPlan::Layout::Single) {
            for (const NTV2Channel store : m_plan.stores) KX_BOARD_TRY(card.AutoCirculateStop(store, false));
            for (const NTV2Channel link : m_plan.links) KX_BOARD_TRY(card.Disconnect(GetSDIOutputInputXpt(link)));
            if (StillFeedsHdmi()) KX_BOARD_TRY(card.Disconnect(NTV2_XptHDMIOutInput));
        }
        // The board answers to the process alone, so this would also take the stream from a capture of this process,
        // an open one that holds no channel yet included.
        if (!m_multiformat) {
            StreamOwnership::GiveBackUnlessHeld(card, m_board.name, kDemoApplicationCode,
                                                [this] { return OthersHoldTheBoard(); });
        }
    });
}

bool OutputClaim::OthersHoldTheBoard() const {
    const std::vector<NTV2Channel> all = ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(m_board.model));
    return std::ranges::any_of(all, [&](NTV2Channel _channel) { return m_locks.IsSomeoneElses(_channel); });
}

// A later start on another channel may have taken the HDMI output over.
bool OutputClaim::StillFeedsHdmi() const {
    Route present{NTV2_XptHDMIOutInput, NTV2_XptBlack};
    return m_plan.toHdmi && m_board.card.GetConnectedOutput(present.input, present.output) &&
           std::ranges::count(m_plan.routes, present) > 0;
}

// A playout whose line is HDMI has the output, picture, sound and raster mode, from its start to its stop; a second
// such playout is refused, before the board is touched unless the two start at once. A failed start puts the route
// back; below 4K a stop leaves it, as the SDI outputs', so that a restart shows no other channel.
void OutputClaim::TakeHdmiOutput() {
    const std::optional<Route> hdmi = m_plan.HdmiProgramme();
    if (!hdmi) return;
    // Refused, this start gives it back first, so that the other's stop is the last and a retry is refused at once.
    if (m_changes.Share(m_board, BoardSetting::HdmiLine, RouteInto(hdmi->input), hdmi->output).IsShared()) RefuseHdmi();
    m_hasHdmiLine = true;
}

// A thread that waited for a stalled holder of the record would let its ring run dry: it asks again later instead.
bool OutputClaim::TakeLtcOutputs(HANDLE _abort) {
    if (!m_ltcOutputs) {
        SharedSetting::UnlessHeldOrReliedOn(m_board, BoardSetting::LtcOutputs,
                                            [&] { m_ltcOutputs.emplace(m_board, BoardSetting::LtcOutputs, _abort); });
    }
    return m_ltcOutputs.has_value();
}

void OutputClaim::RefuseHdmi() const {
    KX_LOG(kLogError, L"(%ws, Ch:%d) - the HDMI output is the line of another channel", m_board.name.deviceName.c_str(),
           m_board.Channel());
    Throw(kChannelBusy);
}

void OutputClaim::TakeChannels() {
    const auto refuse = [&](NTV2Channel _channel) {
        KX_LOG(kLogError,
               _channel == m_board.Channel() ? L"(%ws, Ch:%d) - DEVICE(CHANNEL) BUSY"
                                             : L"AJALocker::LockChannel (4K) (%ws, Ch:%d) - DEVICE(CHANNAL) BUSY",
               m_board.name.Sibling(_channel).deviceName.c_str(), _channel);
        Throw(kChannelBusy);
    };
    for (const NTV2Channel store : m_plan.stores) {
        if (m_plan.stores.size() > 1) KX_LOG(kLogTrace, L"Lock all 4K channels (%d)", store);
        if (!m_locks.Take(store)) refuse(store);
    }
    if (m_plan.keyLink && !m_locks.Take(*m_plan.keyLink)) refuse(*m_plan.keyLink);
    if (!m_plan.background) return;
    if (IsOthersOutput(*m_plan.background)) refuse(*m_plan.background);
    if (const auto neighbour = static_cast<NTV2Channel>(m_board.Channel() ^ 1); UsesTheMixer(neighbour))
        refuse(neighbour);
}

// The input of someone else's capture can be shared, but an output would have to be turned round.
bool OutputClaim::IsOthersOutput(NTV2Channel _connector) const {
    if (!NTV2DeviceHasBiDirectionalSDI(m_board.model) || !m_locks.IsSomeoneElses(_connector)) return false;
    bool transmits = true;
    m_board.card.GetSDITransmitEnable(_connector, transmits);
    return transmits;
}

// Two neighbours have one mixer between them. One that captures may still have the route of an earlier playout.
bool OutputClaim::UsesTheMixer(NTV2Channel _neighbour) const {
    NTV2OutputCrosspointID feed = NTV2_XptBlack;
    const bool mayPlay =
        NTV2DeviceHasBiDirectionalSDI(m_board.model) ? IsOthersOutput(_neighbour) : m_locks.IsSomeoneElses(_neighbour);
    return mayPlay && m_board.card.GetConnectedOutput(GetSDIOutputInputXpt(_neighbour), feed) &&
           feed == GetMixerOutputXptFromChannel(_neighbour);
}

// The lock comes before the mode is set, and is taken anew when the board ends up in the other mode.
void OutputClaim::TakeFormat(bool _wantsMultiformat) {
    const auto lock = [&](bool _byRate) {
        m_formatLock.Release();
        m_formatLock = AJALocker::LockFormat(m_board.name.boardIdentifier, m_plan.format.video, _byRate);
        if (m_formatLock) return;
        KX_LOG(kLogError, L"AJALocker::LockFormat(%ws) Format:%d FORMAT LOCKED", m_board.name.boardIdentifier.c_str(),
               m_plan.format.video);
        Throw(_byRate ? kInitLockRefused : kInitOtherFormat);
    };
    const std::optional<bool> mode = MultiFormatModeForStart(m_board, _wantsMultiformat, m_locks);
    if (!mode) Throw(kInitOtherFormat);
    const bool expected = *mode;
    lock(expected);
    RelyOnOemTaskMode(m_board, m_changes);
    m_multiformat = ApplyMultiFormat(m_board, expected, m_changes);
    if (m_multiformat != expected) lock(m_multiformat);
}

// An audio system plays the sound of one output. Where another playout has the system, as on a board with fewer of them
// than outputs, this one goes out without sound rather than with the other's.
std::optional<NTV2AudioSystem> OutputClaim::TakeSound(NTV2AudioSystem _system) {
    const BoardSetting setting = BoardSetting::AudioSystemPlayout + _system;
    if (SharedSetting::UnlessReliedOn(m_board, setting, [&] { m_changes.Share(m_board, setting); })) {
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - plays its sound on audio system %d", m_board.name.deviceName.c_str(),
               m_board.Channel(), _system + 1);
        StopAbandonedRingsOf(_system);
        return _system;
    }
    KX_LOG(kLogWarning,
           L"(%ws, Ch:%d) - audio system %d plays the sound of another output: this one goes out WITHOUT SOUND",
           m_board.name.deviceName.c_str(), m_board.Channel(), _system + 1);
    return std::nullopt;
}

// A playout's stop below 4K leaves its ring running, with its audio system, and nobody holds its channel. AJA's driver
// stops a system's playback at each frame that such a ring runs dry, and so would break this output's sound. Stopped,
// its frame store still shows the last picture.
void OutputClaim::StopAbandonedRingsOf(NTV2AudioSystem _system) const {
    for (const NTV2Channel channel : ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(m_board.model))) {
        if (channel == m_board.Channel() || m_locks.Holds(channel) || m_locks.IsSomeoneElses(channel)) continue;
        AUTOCIRCULATE_STATUS status;
        if (!m_board.card.AutoCirculateGetStatus(channel, status) || status.IsStopped() ||
            status.GetAudioSystem() != _system) {
            continue;
        }
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - an abandoned ring that plays audio system %d stops",
               m_board.name.deviceName.c_str(), channel, _system + 1);
        KX_BOARD_TRY(m_board.card.AutoCirculateStop(channel, false));
    }
}

void OutputClaim::Init(XMLParse::XMLNodeImpl& _props) {
    if (const std::optional<UWord> pair = RelayWatchdog::WantedPair(m_board, m_plan.links.front(), _props)) {
        m_watchdog.emplace(m_board, *pair, _props.GetAttribute<int>(kBypassTimeoutProperty, kDefaultBypassTimeout),
                           GetFramesPerSecond(NTV2Format2FrameRate(m_plan.format.video, RateFolding::Exact)),
                           m_changes);
    }
    const OutputSetup setup(m_board, m_plan, _props, m_locks, m_multiformat, m_changes);
    setup.SetUpVideo();
    if (const std::optional<NTV2ReferenceSource> reference = setup.Reference()) {
        m_changes.Share(m_board, BoardSetting::Reference, ReferenceOrFreeRun(m_board.model), *reference);
    }
    KX_LOG(kLogTrace, L"SetUpVideo() status=0");
    TakeHdmiOutput();
    const std::optional<NTV2AudioSystem> audioSystem = TakeSound(setup.AudioSystem());
    // The HDMI output cannot go silent: it would play the sound of the other channel.
    if (m_hasHdmiLine && !audioSystem) {
        KX_LOG(kLogError, L"(%ws, Ch:%d) - the HDMI output would carry the sound of another channel",
               m_board.name.deviceName.c_str(), m_board.Channel());
        Throw(kChannelBusy);
    }
    setup.SetUpAudio(audioSystem);
    if (audioSystem) {
        ShareAudioFormat(m_board, *audioSystem, static_cast<ULWord>(NTV2DeviceGetMaxAudioChannels(m_board.model)),
                         NTV2_AUDIO_48K, m_changes);
    }
    // The host's sound is still taken in, and then left unplayed.
    m_audioFormat = m_board.AudioFormatOf(audioSystem.value_or(setup.AudioSystem()));
    KX_LOG(kLogTrace, L"SetUpAudio() status=0");
    setup.SetUpRoutes(audioSystem);
    // 4K leaves the board's HDMI output in its 4K mode, unless that output is the line of another playout, and a
    // playout on HDMI below 4K puts it in the mode of HD and SD, which an earlier 4K start may have changed; a board
    // without one has no such mode.
    if ((m_plan.Is4K() || m_hasHdmiLine) && NTV2DeviceGetHDMIVersion(m_board.model) > 1) {
        const NTV2HDMIV2Mode mode = m_plan.Is4K() ? NTV2_HDMI_V2_4K_PLAYBACK : NTV2_HDMI_V2_HDSD_BIDIRECTIONAL;
        const auto take = [&] { m_changes.Share(m_board, BoardSetting::HdmiRasterMode, HdmiRasterMode(), mode); };
        if (m_hasHdmiLine) {
            take();
        } else if (!SharedSetting::UnlessReliedOn(m_board, BoardSetting::HdmiLine, take)) {
            KX_LOG(kLogWarning, L"(%ws) - the HDMI output keeps its raster mode for the playout whose line it is",
                   m_board.name.deviceName.c_str());
        }
    }
    m_audioSystem = audioSystem;
}

// The ring is set up last, once the picture's way out is: its start is the thread's.
void OutputClaim::InitRing() {
    const RingSetupLock lock;
    KX_BOARD_MUST(m_board.card.AutoCirculateInitForOutput(
        m_board.Channel(), kRingFrames, m_audioSystem.value_or(NTV2_AUDIOSYSTEM_INVALID), kRingOptions));
    m_changes.OnUndo(
        [channel = m_board.Channel()](CNTV2Card& _card) { return _card.AutoCirculateStop(channel, true); });
}

}  // namespace kx
