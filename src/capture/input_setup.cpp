#include "capture/input_setup.h"

#include <algorithm>

#include "aja/board_call.h"

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

using Layout = InputPlan::Layout;

// A frame store that someone left enabled is switched off once, to start from a known state.
void EnableAfresh(const BoardChannel& _board, NTV2Channel _store, BoardChanges& _changes) {
    const wchar_t* name = _board.name.deviceName.c_str();
    bool enabled = false;
    if (_board.card.IsChannelEnabled(_store, enabled) && enabled) {
        KX_LOG(kLogWarning, L"(%ws, Ch:%d) - Channel opened. Closing...", name, _store);
        if (!_changes.Set(ChannelEnabled(_store), false)) {
            KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ALREADY SRTARTED, COULD NOT STOP!", name, _store);
        }
    }
    KX_BOARD_MUST(_changes.Set(ChannelEnabled(_store), true));
}

// Without multi-format mode the format is the board's, and writing it puts every output, also those that play, back
// to nominal timing: a format that is there already is left alone.
bool HasTheFormat(CNTV2Card& _card, NTV2Channel _store, NTV2VideoFormat _format, bool _multiformat) {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    return !_multiformat && _card.GetVideoFormat(format, _store) && format == _format;
}

// The formats of all the stores are read before the first is written, since the stores of one picture reach one
// another.
void SetUpFrameStores(CNTV2Card& _card, const InputPlan& _plan, bool _multiformat, BoardChanges& _changes) {
    if (_plan.layout == Layout::Pair) KX_BOARD_MUST(_changes.Set(Interleave(_plan.stores.front()), true));
    for (const NTV2Channel store : _plan.stores) KX_BOARD_MUST(_changes.Note(VideoFormatOf(store), _plan.format));
    for (const NTV2Channel store : _plan.stores) {
        if (!HasTheFormat(_card, store, _plan.format, _multiformat))
            KX_BOARD_MUST(_card.SetVideoFormat(_plan.format, false, false, store));
        KX_BOARD_MUST(_changes.Set(PixelFormatOf(store), _plan.pixelFormat));
        if (_plan.layout == Layout::Pair) {
            KX_BOARD_TRY(_changes.Set(VancModeOf(store), NTV2_VANCMODE_OFF));
        } else if (_plan.layout == Layout::Quadrants && NTV2_IS_QUAD_QUAD_FORMAT(_plan.format)) {
            KX_BOARD_MUST(_changes.Set(QuadQuadFrames(store), true));
            KX_BOARD_MUST(_changes.Set(QuadQuadSquares(store), true));
        } else if (_plan.layout == Layout::Quadrants) {
            KX_BOARD_MUST(_changes.Set(Squares(store), true));
        }
    }
}

NTV2AudioSystem AudioSystemOf(const BoardChannel& _board, NTV2InputSource _source) {
    const int systems = NTV2DeviceGetNumAudioSystems(_board.model);
    const NTV2Channel number =
        systems > 1 && _board.Channel() < systems ? _board.Channel() : NTV2InputSourceToChannel(_source);
    return number < systems ? NTV2ChannelToAudioSystem(number) : NTV2_AUDIOSYSTEM_1;
}

// Whether a capture of another channel, in any process, takes its sound from the system. The board tells: a ring for
// input names its audio system from its Init until it stops.
bool OthersCaptureFrom(const BoardChannel& _board, NTV2AudioSystem _system, const ChannelLocks& _locks) {
    const std::vector<NTV2Channel> all = ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(_board.model));
    return std::ranges::any_of(all, [&](NTV2Channel _channel) {
        NTV2Mode mode = NTV2_MODE_INVALID;
        AUTOCIRCULATE_STATUS ring;
        return _locks.IsSomeoneElses(_channel) && _board.card.GetMode(_channel, mode) && mode == NTV2_MODE_CAPTURE &&
               _board.card.AutoCirculateGetStatus(_channel, ring) && !ring.IsStopped() && ring.acAudioSystem == _system;
    });
}

NTV2AudioSource AudioSourceOf(NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) return NTV2_AUDIO_HDMI;
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) ? NTV2_AUDIO_ANALOG : NTV2_AUDIO_EMBEDDED;
}

}  // namespace

bool SetupVideo(const BoardChannel& _board, const InputPlan& _plan, bool _multiformat, const CSimpleThreadBase& _thread,
                BoardChanges& _changes) {
    CNTV2Card& card = _board.card;
    const NTV2Channel channel = _plan.Lead();
    for (const NTV2Channel store : _plan.stores) EnableAfresh(_board, store, _changes);
    // The board cannot tell these. A board has its interrupts on from power-on, and the channel's stop switches its
    // own off; the subscription is this process's, and ends with it.
    KX_BOARD_MUST(card.EnableInputInterrupt(channel));
    KX_BOARD_MUST(card.SubscribeInputVerticalEvent(channel));
    if (_multiformat) {
        KX_BOARD_TRY(_changes.Set(VideoFormatOf(channel), kNeutralFormat));
        if (_thread.WaitForStop(kNeutralFormatMs)) return false;
    }
    SetUpFrameStores(card, _plan, _multiformat, _changes);
    if (_thread.WaitForStop(kSettleMs)) return false;
    if (Is8BitFrameBufferFormat(_plan.pixelFormat))
        KX_BOARD_TRY(_changes.Set(VancShiftOf(channel), NTV2_VANCDATA_8BITSHIFT_ENABLE));
    return true;
}

// On a board with fewer audio systems than inputs two captures may share one, which hears one input only: the first's.
std::optional<NTV2AudioSystem> SetupAudio(const BoardChannel& _board, const InputPlan& _plan,
                                          const ChannelLocks& _locks, BoardChanges& _changes) {
    const NTV2InputSource source = _plan.signal.source;
    const NTV2AudioSystem system = AudioSystemOf(_board, source);
    const AudioInput wanted{AudioSourceOf(source), NTV2InputSourceToEmbeddedAudioInput(source)};
    const wchar_t* const device = _board.name.deviceName.c_str();
    if (OthersCaptureFrom(_board, system, _locks)) {
        AudioInput present{};
        if (KX_BOARD_TRY(AudioInputOf(system).read(_board.card, present)) && present == wanted) {
            KX_LOG(kLogTrace, L"(%ws, Ch:%d) - hears its input on audio system %d, as another capture does", device,
                   _board.Channel(), system + 1);
            return system;
        }
        KX_LOG(kLogWarning,
               L"(%ws, Ch:%d) - audio system %d hears the input of another capture: this one goes WITHOUT SOUND",
               device, _board.Channel(), system + 1);
        return std::nullopt;
    }
    KX_BOARD_MUST(_changes.Set(AudioInputOf(system), wanted));
    KX_BOARD_TRY(_changes.Set(AudioBufferSizeOf(system), NTV2_AUDIO_BUFFER_BIG));
    KX_LOG(kLogTrace, L"(%ws, Ch:%d) - hears its input on audio system %d", device, _board.Channel(), system + 1);
    return system;
}

void RouteInputSignal(const BoardChannel& _board, const InputPlan& _plan, BoardChanges& _changes) {
    if (!NTV2DeviceCanDoInputSource(_board.model, _plan.signal.source)) {
        KX_LOG(kLogWarning, L"NTV2DeviceCanDoInputSource = FALSE");
    }
    for (const Route& route : _plan.routes) KX_BOARD_MUST(_changes.Set(RouteInto(route.input), route.output));
    if (!NTV2_INPUT_SOURCE_IS_SDI(_plan.signal.source) || !NTV2DeviceCanDo3GLevelConversion(_board.model)) return;
    const NTV2Channel firstLink = NTV2InputSourceToChannel(_plan.signal.source);
    const int links = _plan.layout == Layout::Single ? 1 : kQuadrants;
    for (const NTV2Channel link : ChannelsFrom(firstLink, links)) {
        // The payload identifier of a 3G link names its picture in level A, whatever the link carries.
        bool levelB = IsVideoFormatB(_plan.signal.format);
        if (!levelB) KX_BOARD_TRY(_board.card.GetSDIInput3GbPresent(levelB, link));
        KX_BOARD_MUST(_changes.Set(LevelBToLevelA(static_cast<UWord>(link)), levelB));
    }
}

void TurnToReceive(const BoardChannel& _board, int _count, BoardChanges& _changes) {
    if (!NTV2DeviceHasBiDirectionalSDI(_board.model)) return;
    for (const NTV2Channel connector : ChannelsFrom(_board.Channel(), _count)) {
        bool transmits = true;
        _board.card.GetSDITransmitEnable(connector, transmits);
        if (!transmits || connector >= NTV2DeviceGetNumVideoInputs(_board.model)) continue;
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ENABLE SDI INPUT", _board.name.deviceName.c_str(), connector);
        KX_BOARD_MUST(_changes.Set(Transmitting(_board.name, connector), false));
    }
}

void StopFrameStore(CNTV2Card& _card, NTV2Channel _store, bool _disconnect) noexcept {
    ComBoundary([&] {
        KX_BOARD_TRY(_card.DisableInputInterrupt(_store));
        _card.UnsubscribeInputVerticalEvent(_store);
        KX_BOARD_TRY(_card.AutoCirculateStop(_store, true));
        if (_disconnect) KX_BOARD_TRY(_card.Disconnect(GetFrameStoreInputXptFromChannel(_store)));
    });
}

}  // namespace kx
