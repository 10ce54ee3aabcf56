// CNTV2Card: the board as a whole, its relays, and the scanner that finds it.
#include "boards/call.h"
#include "ntv2devicescanner.h"

using namespace ntv2sim;

namespace {

constexpr UWord kRelayPairs = 2;

bool HasRelays(const Call& _call, UWord _pair = 0) {
    return _call && NTV2DeviceHasSDIRelays(_call.Model()) && _pair < kRelayPairs;
}

// Every write to the watchdog's registers also restarts it.
bool Kick(const Call& _call) {
    return Assign(_call.GetBoard().watchdogKicked, _call.GetWorld().studio.now);
}

NTV2RelayState Relay(bool _bypassed) {
    return _bypassed ? NTV2_DEVICE_BYPASSED : NTV2_THROUGH_DEVICE;
}

// The reference is a number of four bits in two registers. As the SDK names it: INPUT5 to INPUT8 and the SFPs set the
// upper bit, and the HDMI inputs after the first are numbered apart.
struct ReferenceBits {
    ULWord low = 0;  // three bits
    ULWord high = 0;
    ULWord ptp = 0;
};

ReferenceBits BitsOf(NTV2ReferenceSource _source) {
    constexpr ULWord kLowBits = 7;
    switch (_source) {
    case NTV2_REFERENCE_INPUT5: return {0, 1};
    case NTV2_REFERENCE_INPUT6: return {1, 1};
    case NTV2_REFERENCE_INPUT7: return {2, 1};
    case NTV2_REFERENCE_INPUT8: return {3, 1};
    case NTV2_REFERENCE_SFP1_PCR: return {4, 1};
    case NTV2_REFERENCE_SFP1_PTP: return {4, 1, 1};
    case NTV2_REFERENCE_SFP2_PCR: return {5, 1};
    case NTV2_REFERENCE_SFP2_PTP: return {5, 1, 1};
    case NTV2_REFERENCE_HDMI_INPUT2: return {4, 0};
    case NTV2_REFERENCE_HDMI_INPUT3: return {6, 0};
    case NTV2_REFERENCE_HDMI_INPUT4: return {7, 0};
    default: return {static_cast<ULWord>(_source) & kLowBits, 0};
    }
}

NTV2ReferenceSource SourceOf(NTV2DeviceID _model, const ReferenceBits& _bits) {
    if (_bits.high != 0) {
        switch (_bits.low) {
        case 0: return NTV2_REFERENCE_INPUT5;
        case 1: return NTV2_REFERENCE_INPUT6;
        case 2: return NTV2_REFERENCE_INPUT7;
        case 3: return NTV2_REFERENCE_INPUT8;
        case 4: return _bits.ptp != 0 ? NTV2_REFERENCE_SFP1_PTP : NTV2_REFERENCE_SFP1_PCR;
        case 5: return _bits.ptp != 0 ? NTV2_REFERENCE_SFP2_PTP : NTV2_REFERENCE_SFP2_PCR;
        default: break;
        }
    }
    if (_model == DEVICE_ID_KONAHDMI) {
        switch (_bits.low) {
        case 4: return NTV2_REFERENCE_HDMI_INPUT2;
        case 5: return NTV2_REFERENCE_HDMI_INPUT1;
        case 6: return NTV2_REFERENCE_HDMI_INPUT3;
        case 7: return NTV2_REFERENCE_HDMI_INPUT4;
        default: break;
        }
    }
    return static_cast<NTV2ReferenceSource>(_bits.low);
}

// Only boards of more than four channels, and IP boards, have the second register.
bool HasUpperReferenceBit(NTV2DeviceID _model) {
    constexpr ULWord kChannelsWithoutIt = 4;
    return NTV2DeviceGetNumVideoChannels(_model) > kChannelsWithoutIt || NTV2DeviceCanDo2110(_model);
}

// Boards whose reference connector can also take LTC in, and those that can lock to a frame pulse.
bool CanTakeLtcOnReference(NTV2DeviceID _model) {
    return _model == DEVICE_ID_CORVID1 || _model == DEVICE_ID_CORVID24 || _model == DEVICE_ID_CORVID88 ||
           _model == DEVICE_ID_IO4KPLUS || _model == DEVICE_ID_KONA5_8KMK;
}

bool CanSelectFramePulse(NTV2DeviceID _model) {
    return _model == DEVICE_ID_IO4KPLUS;
}

// Gives _ask's answer about the current rig's boards, or an empty one if the call is to fail.
template <typename Ask>
auto Scan(const char* _name, Ask _ask) {
    const std::shared_ptr<World> world = World::Current();
    const World::Visit visit(*world);
    return world->calls.Admit(_name) ? _ask(world->studio.boards) : decltype(_ask(world->studio.boards)){};
}

}  // namespace

CNTV2DeviceScanner::CNTV2DeviceScanner(bool /*_scanNow*/) {}

size_t CNTV2DeviceScanner::GetNumDevices() {
    return Scan(__func__, [](const std::deque<Board>& _boards) { return _boards.size(); });
}

bool CNTV2DeviceScanner::GetDeviceInfo(ULWord _index, NTV2DeviceInfo& _info, bool /*_rescan*/) {
    return Scan(__func__, [&](const std::deque<Board>& _boards) {
        return _index < _boards.size() &&
               Assign(_info, NTV2DeviceInfo{_boards[_index].model, _index, _boards[_index].identifier});
    });
}

bool CNTV2DeviceScanner::GetDeviceAtIndex(ULWord _index, CNTV2Card& _card) {
    _card.Close();
    return Scan(__func__, [&](const std::deque<Board>& _boards) { return _index < _boards.size(); }) &&
           _card.Open(static_cast<UWord>(_index));
}

CNTV2Card::CNTV2Card() = default;

CNTV2Card::CNTV2Card(UWord _deviceIndex) {
    Open(_deviceIndex);
}

CNTV2Card::~CNTV2Card() = default;

bool CNTV2Card::Open(UWord _deviceIndex) {
    Close();
    const std::shared_ptr<World> world = World::Current();
    const World::Visit visit(*world);
    if (world->calls.Admit(__func__) && _deviceIndex < world->studio.boards.size()) {
        m_handle = std::make_unique<Handle>(Handle{world, _deviceIndex});
    }
    return IsOpen();
}

bool CNTV2Card::Close() {
    m_handle.reset();
    return true;
}

bool CNTV2Card::IsOpen() const {
    return m_handle != nullptr;
}

UWord CNTV2Card::GetIndexNumber() const {
    return IsOpen() ? static_cast<UWord>(m_handle->board) : 0;
}

bool CNTV2Card::IsDeviceReady(bool /*_checkValid*/) {
    const Call call(*this, __func__);
    return call && call.State().ready;
}

bool CNTV2Card::AcquireStreamForApplication(ULWord _application, int32_t _processId) {
    const Call call(*this, __func__);
    return call && call.State().streamApplication == 0 && Assign(call.State().streamApplication, _application) &&
           Assign(call.State().streamProcess, _processId);
}

// As in the driver, only the process counts.
bool CNTV2Card::ReleaseStreamForApplication(ULWord /*_application*/, int32_t _processId) {
    const Call call(*this, __func__);
    return call && call.State().streamProcess == _processId && Assign(call.State().streamApplication, 0U) &&
           Assign(call.State().streamProcess, 0);
}

bool CNTV2Card::GetEveryFrameServices(NTV2EveryFrameTaskMode& _mode) {
    const Call call(*this, __func__);
    return call && Assign(_mode, call.State().taskMode);
}

bool CNTV2Card::SetEveryFrameServices(NTV2EveryFrameTaskMode _mode) {
    Call call(*this, __func__);
    return call.Requires(_mode <= NTV2_OEM_TASKS, "there is no such task mode") && Assign(call.State().taskMode, _mode);
}

bool CNTV2Card::GetMultiFormatMode(bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDoMultiFormat(call.Model()) && Assign(_enabled, call.State().multiFormat);
}

bool CNTV2Card::SetMultiFormatMode(bool _enable) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDoMultiFormat(call.Model()) && Assign(call.State().multiFormat, _enable);
}

bool CNTV2Card::GetReference(NTV2ReferenceSource& _source) {
    const Call call(*this, __func__);
    return call && Assign(_source, call.State().reference);
}

// As the SDK: a board without the second register keeps its upper bit as it is, 0, so INPUT5 to INPUT8 come out as
// external, SDI 1, SDI 2 and free run, and the call still answers true. It also ends a frame-pulse reference unless
// told to keep it, and LTC on the reference connector when the source is external.
bool CNTV2Card::SetReference(NTV2ReferenceSource _source, bool _keepFramePulseSelect) {
    const Call call(*this, __func__);
    if (!call || _source >= NTV2_REFERENCE_INVALID) return false;
    BoardState& state = call.State();
    const NTV2DeviceID model = call.Model();
    if (CanTakeLtcOnReference(model) && _source == NTV2_REFERENCE_EXTERNAL) state.ltcOnReference = false;
    if (CanSelectFramePulse(model) && !_keepFramePulseSelect) state.framePulseReference = false;
    ReferenceBits bits = BitsOf(_source);
    if (!HasUpperReferenceBit(model)) bits.high = BitsOf(state.reference).high;
    if (!NTV2DeviceCanDo2110(model)) bits.ptp = BitsOf(state.reference).ptp;
    return Assign(state.reference, SourceOf(model, bits));
}

bool CNTV2Card::ReadRegister(ULWord _number, ULWord& _value, ULWord _mask, ULWord _shift) {
    Call call(*this, __func__);
    return call.Requires(_shift < 32, "the shift is too large") &&
           Assign(_value, (call.GetBoard().RegisterAt(_number, call.GetWorld().studio.now) & _mask) >> _shift);
}

bool CNTV2Card::WriteRegister(ULWord _number, ULWord _value, ULWord _mask, ULWord _shift) {
    Call call(*this, __func__);
    if (!call.Requires(_shift < 32, "the shift is too large")) return false;
    call.GetBoard().WriteRegister(_number, _value << _shift, _mask);
    return true;
}

bool CNTV2Card::GetSDIRelayManualControl(NTV2RelayState& _state, UWord _pair) {
    const Call call(*this, __func__);
    return HasRelays(call, _pair) && Assign(_state, call.State().relays[_pair].manual);
}

bool CNTV2Card::GetSDIWatchdogEnable(bool& _enabled, UWord _pair) {
    const Call call(*this, __func__);
    return HasRelays(call, _pair) && Assign(_enabled, call.State().relays[_pair].watchdog);
}

bool CNTV2Card::SetSDIWatchdogEnable(bool _enable, UWord _pair) {
    const Call call(*this, __func__);
    return HasRelays(call, _pair) && Kick(call) && Assign(call.State().relays[_pair].watchdog, _enable);
}

bool CNTV2Card::GetSDIWatchdogStatus(NTV2RelayState& _state) {
    const Call call(*this, __func__);
    return HasRelays(call) && Assign(_state, Relay(call.GetBoard().WatchdogExpired(call.GetWorld().studio.now)));
}

bool CNTV2Card::GetSDIWatchdogTimeout(ULWord& _timeout) {
    const Call call(*this, __func__);
    return HasRelays(call) && Assign(_timeout, call.State().watchdogTimeout);
}

bool CNTV2Card::SetSDIWatchdogTimeout(ULWord _timeout) {
    const Call call(*this, __func__);
    return HasRelays(call) && Kick(call) && Assign(call.State().watchdogTimeout, _timeout);
}

bool CNTV2Card::KickSDIWatchdog() {
    const Call call(*this, __func__);
    return HasRelays(call) && Kick(call);
}
