#include "capture/input_setup.h"

#include "aja/board_call.h"

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

using Layout = InputPlan::Layout;

// A frame store that someone left enabled is switched off once, to start from a known state.
void EnableAfresh(const BoardChannel& _board, NTV2Channel _store) {
    const wchar_t* name = _board.name.deviceName.c_str();
    bool enabled = false;
    if (_board.card.IsChannelEnabled(_store, enabled) && enabled) {
        KX_LOG(kLogWarning, L"(%ws, Ch:%d) - Channel opened. Closing...", name, _store);
        if (!_board.card.DisableChannel(_store)) {
            KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ALREADY SRTARTED, COULD NOT STOP!", name, _store);
        }
    }
    KX_BOARD_MUST(_board.card.EnableChannel(_store));
}

// Without multi-format mode the format is the board's, and writing it puts every output, also those that play, back
// to nominal timing: a format that is there already is left alone.
bool HasTheFormat(CNTV2Card& _card, NTV2Channel _store, NTV2VideoFormat _format, bool _multiformat) {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    return !_multiformat && _card.GetVideoFormat(format, _store) && format == _format;
}

void SetUpFrameStores(CNTV2Card& _card, const InputPlan& _plan, bool _multiformat) {
    if (_plan.layout == Layout::HdmiPair) KX_BOARD_MUST(_card.SetTsiFrameEnable(true, _plan.stores.front()));
    for (const NTV2Channel store : _plan.stores) {
        if (!HasTheFormat(_card, store, _plan.format, _multiformat))
            KX_BOARD_MUST(_card.SetVideoFormat(_plan.format, false, false, store));
        KX_BOARD_MUST(_card.SetFrameBufferFormat(store, _plan.pixelFormat, false));
        if (_plan.layout == Layout::HdmiPair) {
            KX_BOARD_TRY(_card.SetEnableVANCData(false, false, store));
        } else if (_plan.layout == Layout::Quadrants && NTV2_IS_QUAD_QUAD_FORMAT(_plan.format)) {
            KX_BOARD_MUST(_card.SetQuadQuadFrameEnable(true, store));
            KX_BOARD_MUST(_card.SetQuadQuadSquaresEnable(true, store));
        } else if (_plan.layout == Layout::Quadrants) {
            KX_BOARD_MUST(_card.Set4kSquaresEnable(true, store));
        }
    }
}

NTV2AudioSystem AudioSystemOf(const BoardChannel& _board, NTV2InputSource _source) {
    const int systems = NTV2DeviceGetNumAudioSystems(_board.model);
    const NTV2Channel number =
        systems > 1 && _board.Channel() < systems ? _board.Channel() : NTV2InputSourceToChannel(_source);
    return number < systems ? NTV2ChannelToAudioSystem(number) : NTV2_AUDIOSYSTEM_1;
}

NTV2AudioSource AudioSourceOf(NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) return NTV2_AUDIO_HDMI;
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) ? NTV2_AUDIO_ANALOG : NTV2_AUDIO_EMBEDDED;
}

}  // namespace

bool SetupVideo(const BoardChannel& _board, const InputPlan& _plan, bool _multiformat,
                const CSimpleThreadBase& _thread) {
    CNTV2Card& card = _board.card;
    const NTV2Channel channel = _plan.Lead();
    for (const NTV2Channel store : _plan.stores) EnableAfresh(_board, store);
    KX_BOARD_MUST(card.EnableInputInterrupt(channel));
    KX_BOARD_MUST(card.SubscribeInputVerticalEvent(channel));
    if (_multiformat) {
        KX_BOARD_TRY(card.SetVideoFormat(kNeutralFormat, false, false, channel));
        if (_thread.WaitForStop(kNeutralFormatMs)) return false;
    }
    SetUpFrameStores(card, _plan, _multiformat);
    if (_thread.WaitForStop(kSettleMs)) return false;
    if (Is8BitFrameBufferFormat(_plan.pixelFormat))
        KX_BOARD_TRY(card.SetVANCShiftMode(channel, NTV2_VANCDATA_8BITSHIFT_ENABLE));
    return true;
}

NTV2AudioSystem SetupAudio(const BoardChannel& _board, const InputPlan& _plan) {
    CNTV2Card& card = _board.card;
    const NTV2InputSource source = _plan.signal.source;
    const NTV2AudioSystem system = AudioSystemOf(_board, source);
    KX_BOARD_MUST(
        card.SetAudioSystemInputSource(system, AudioSourceOf(source), NTV2InputSourceToEmbeddedAudioInput(source)));
    KX_BOARD_TRY(card.SetAudioBufferSize(NTV2_AUDIO_BUFFER_BIG, system));
    return system;
}

void RouteInputSignal(const BoardChannel& _board, const InputPlan& _plan) {
    if (!NTV2DeviceCanDoInputSource(_board.model, _plan.signal.source)) {
        KX_LOG(kLogWarning, L"NTV2DeviceCanDoInputSource = FALSE");
    }
    _board.Connect(_plan.routes);
    if (!NTV2_INPUT_SOURCE_IS_SDI(_plan.signal.source) || !NTV2DeviceCanDo3GLevelConversion(_board.model)) return;
    const NTV2Channel firstLink = NTV2InputSourceToChannel(_plan.signal.source);
    for (const NTV2Channel link : ChannelsFrom(firstLink, static_cast<int>(_plan.stores.size()))) {
        // The payload identifier of four square links names the whole picture in level A, whatever they carry.
        bool levelB = IsVideoFormatB(_plan.signal.format);
        if (!levelB) KX_BOARD_TRY(_board.card.GetSDIInput3GbPresent(levelB, link));
        KX_BOARD_MUST(_board.card.SetSDIInLevelBtoLevelAConversion(static_cast<UWord>(link), levelB));
    }
}

void TurnToReceive(const BoardChannel& _board, int _count, BoardChanges& _changes) {
    if (!NTV2DeviceHasBiDirectionalSDI(_board.model)) return;
    for (const NTV2Channel connector : ChannelsFrom(_board.Channel(), _count)) {
        bool transmits = true;
        _board.card.GetSDITransmitEnable(connector, transmits);
        if (!transmits || connector >= NTV2DeviceGetNumVideoInputs(_board.model)) continue;
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - ENABLE SDI INPUT", _board.name.deviceName.c_str(), connector);
        KX_BOARD_MUST(_changes.Set(Transmitting(connector), false));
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
