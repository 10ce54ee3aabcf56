// CNTV2Config2110: the network side of an IP board.
#include <algorithm>

#include "boards/call.h"
#include "ntv2config2110.h"

using namespace ntv2sim;

namespace {

// The call itself is tested first, so the model is asked for only when the call can go on. The
// helpers and methods below that index network state run this check, directly or through IsUp or
// HasStream, before they touch it.
bool IsIpBoard(Call& _call) {
    return _call && _call.Requires(NTV2DeviceCanDo2110(_call.Model()), "the board has no network");
}

// The network's own processor answers these.
bool IsUp(Call& _call) {
    // Adds the board's ready flag to the network check. The arbiter bits and the interface
    // settings can't be changed before that flag is set, while their getters and the PTP settings
    // need no more than IsIpBoard.
    return IsIpBoard(_call) && _call.State().ready;
}

// The call is const but the reference is not: what is written through it changes the board's own
// network state.
NetworkState& NetworkOf(const Call& _call) {
    return _call.GetBoard().network;
}

// The range is tested before the index, so SFP_INVALID or anything above it reads as inactive and
// never reaches the array. This does not look at the board, so callers run IsIpBoard or HasStream
// first.
bool IsActive(const Call& _call, eSFP _sfp) {
    return _sfp < SFP_INVALID && NetworkOf(_call).interfaces[_sfp].active;
}

// Callers index receivers and senders with the stream number straight after this, so the bound has
// to hold before they go on.
bool HasStream(Call& _call, NTV2Stream _stream) {
    return IsIpBoard(_call) && _call.Requires(_stream < NTV2_MAX_NUM_SINGLE_STREAMS, "there is no such stream");
}

// 4K mode and audio combine share one register. _bit therefore goes along as the last argument
// even when the value is 0, to name the bit that is meant.
bool SetArbiterBit(Call& _call, ULWord _bit, bool _enable) {
    if (!IsUp(_call)) return false;
    _call.GetBoard().WriteRegister(kArbiterRegister, _enable ? _bit : 0, _bit);
    return true;
}

// Reading needs no ready board. When the board has no network, _enabled keeps what the caller had
// in it.
bool GetArbiterBit(Call& _call, ULWord _bit, bool& _enabled) {
    return IsIpBoard(_call) && Assign(_enabled, (_call.GetBoard().Register(kArbiterRegister) & _bit) != 0);
}

}  // namespace

// False covers three cases: the board has no network, the SFP is out of range, or the interface is
// not active.
bool CNTV2MBController::GetSFPActive(eSFP _sfp) {
    Call call(m_card, __func__);
    return IsIpBoard(call) && IsActive(call, _sfp);
}

// Stored straight into the register state, without WriteRegister and without waiting for the board
// to be ready. GetPTPDomain reads the same register and keeps its low 8 bits.
bool CNTV2Config2110::SetPTPDomain(uint8_t _domain) {
    Call call(m_card, __func__);
    return IsIpBoard(call) && Assign(call.State().registers[kPtpDomainRegister], _domain);
}

bool CNTV2Config2110::GetPTPDomain(uint8_t& _domain) {
    Call call(m_card, __func__);
    return IsIpBoard(call) && Assign(_domain, static_cast<uint8_t>(call.GetBoard().Register(kPtpDomainRegister)));
}

// _id is a plain pointer despite the 8, so the number of bytes is taken from the stored array. The
// caller must supply that many.
bool CNTV2Config2110::SetPTPPreferredGrandMasterId(const uint8_t _id[8]) {
    Call call(m_card, __func__);
    if (!IsIpBoard(call)) return false;
    std::copy_n(_id, NetworkOf(call).grandMaster.size(), NetworkOf(call).grandMaster.begin());
    return true;
}

bool CNTV2Config2110::GetPTPPreferredGrandMasterId(uint8_t (&_id)[8]) {
    Call call(m_card, __func__);
    if (!IsIpBoard(call)) return false;
    std::ranges::copy(NetworkOf(call).grandMaster, std::begin(_id));
    return true;
}

bool CNTV2Config2110::Set4KModeEnable(bool _enable) {
    Call call(m_card, __func__);
    return SetArbiterBit(call, kArbiter4KMode, _enable);
}

bool CNTV2Config2110::Get4KModeEnable(bool& _enable) {
    Call call(m_card, __func__);
    return GetArbiterBit(call, kArbiter4KMode, _enable);
}

bool CNTV2Config2110::SetAudioCombineEnable(bool _enable) {
    Call call(m_card, __func__);
    return SetArbiterBit(call, kArbiterAudioCombine, _enable);
}

bool CNTV2Config2110::GetAudioCombineEnable(bool& _enable) {
    Call call(m_card, __func__);
    return GetArbiterBit(call, kArbiterAudioCombine, _enable);
}

// Replaces the whole interface state and sets active, which the stream setters look for through
// IsActive. It therefore has to come before them. An empty address is refused and leaves the old
// state as it was.
bool CNTV2Config2110::SetNetworkConfiguration(eSFP _sfp, std::string _address, std::string _subnetMask,
                                              std::string _gateway) {
    Call call(m_card, __func__);
    return IsUp(call) && call.Requires(_sfp < SFP_INVALID, "there is no such SFP") && !_address.empty() &&
           Assign(NetworkOf(call).interfaces[_sfp],
                  InterfaceState{true, std::move(_address), std::move(_subnetMask), std::move(_gateway)});
}

// Works for an interface that is down too: DisableNetworkInterface clears nothing but the active
// flag, so the addresses last set can still be read.
bool CNTV2Config2110::GetNetworkConfiguration(eSFP _sfp, std::string& _address, std::string& _subnetMask,
                                              std::string& _gateway) {
    Call call(m_card, __func__);
    if (!IsIpBoard(call) || !call.Requires(_sfp < SFP_INVALID, "there is no such SFP")) return false;
    const InterfaceState& found = NetworkOf(call).interfaces[_sfp];
    _address = found.address;
    _subnetMask = found.subnetMask;
    _gateway = found.gateway;
    return true;
}

bool CNTV2Config2110::DisableNetworkInterface(eSFP _sfp) {
    Call call(m_card, __func__);
    return IsUp(call) && call.Requires(_sfp < SFP_INVALID, "there is no such SFP") &&
           Assign(NetworkOf(call).interfaces[_sfp].active, false);
}

// Replaces the receiver as a whole, with enabled false. A running stream that is configured again
// stops until SetRxStreamEnable is called, and a receiver set up for SFP_1 is lost to it once the
// same stream is configured for SFP_2.
bool CNTV2Config2110::SetRxStreamConfiguration(eSFP _sfp, NTV2Stream _stream, const rx_2110Config& _config) {
    Call call(m_card, __func__);
    return HasStream(call, _stream) && IsActive(call, _sfp) &&
           Assign(NetworkOf(call).receivers[_stream], ReceiverState{_sfp, false, _config});
}

// The interface must be active for switching off as well as on. The flag can become true only for
// the SFP that the receiver was last configured for, so the configuration comes first.
bool CNTV2Config2110::SetRxStreamEnable(eSFP _sfp, NTV2Stream _stream, bool _enable) {
    Call call(m_card, __func__);
    if (!HasStream(call, _stream) || !IsActive(call, _sfp)) return false;
    ReceiverState& receiver = NetworkOf(call).receivers[_stream];
    return Assign(receiver.enabled, _enable && receiver.sfp == _sfp);
}

// A receiver is set up for one SFP at a time; the other's reads as never set up. As the SDK, these read the registers
// of an interface that is down too.
bool CNTV2Config2110::GetRxStreamConfiguration(eSFP _sfp, NTV2Stream _stream, rx_2110Config& _config) {
    Call call(m_card, __func__);
    if (!HasStream(call, _stream)) return false;
    const ReceiverState& receiver = NetworkOf(call).receivers[_stream];
    _config = receiver.sfp == _sfp ? receiver.config : rx_2110Config();
    return true;
}

bool CNTV2Config2110::GetRxStreamEnable(eSFP _sfp, NTV2Stream _stream, bool& _enabled) {
    Call call(m_card, __func__);
    if (!HasStream(call, _stream)) return false;
    const ReceiverState& receiver = NetworkOf(call).receivers[_stream];
    _enabled = receiver.sfp == _sfp && receiver.enabled;
    return true;
}

// The SDK insists on SFP 1 here, also for a stream that leaves on SFP 2 only.
bool CNTV2Config2110::SetTxStreamConfiguration(NTV2Stream _stream, const tx_2110Config& _config) {
    // Only the config member is replaced. Unlike a receiver, a sender keeps its enabled flags when
    // it is configured again.
    Call call(m_card, __func__);
    return HasStream(call, _stream) && IsActive(call, SFP_1) &&
           Assign(NetworkOf(call).senders[_stream].config, _config);
}

// An interface has to be active only if the stream is to leave on it, so switching both off works
// with both interfaces down. Both flags are written together: true, false starts the stream on SFP
// 1 and also ends it on SFP 2.
bool CNTV2Config2110::SetTxStreamEnable(NTV2Stream _stream, bool _enableSfp1, bool _enableSfp2) {
    Call call(m_card, __func__);
    return HasStream(call, _stream) && (!_enableSfp1 || IsActive(call, SFP_1)) &&
           (!_enableSfp2 || IsActive(call, SFP_2)) &&
           Assign(NetworkOf(call).senders[_stream].enabled, std::array{_enableSfp1, _enableSfp2});
}

bool CNTV2Config2110::GetTxStreamConfiguration(NTV2Stream _stream, tx_2110Config& _config) {
    Call call(m_card, __func__);
    return HasStream(call, _stream) && Assign(_config, NetworkOf(call).senders[_stream].config);
}

bool CNTV2Config2110::GetTxStreamEnable(NTV2Stream _stream, bool& _sfp1Enabled, bool& _sfp2Enabled) {
    Call call(m_card, __func__);
    if (!HasStream(call, _stream)) return false;
    // SetTxStreamEnable writes this array in the order SFP 1, SFP 2, and here it is indexed by
    // eSFP, so the two orders must stay the same.
    _sfp1Enabled = NetworkOf(call).senders[_stream].enabled[SFP_1];
    _sfp2Enabled = NetworkOf(call).senders[_stream].enabled[SFP_2];
    return true;
}
