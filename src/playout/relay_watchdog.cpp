#include "playout/relay_watchdog.h"

#include <algorithm>

#include "aja/board_call.h"
#include "playout/playout_settings.h"

#include <ntv2devicefeatures.h>

namespace kx {
namespace {

constexpr double kUnitsPerSecond = 125'000'000;
constexpr DWORD kRelaySettleMs = 500;

const wchar_t* Text(bool _value) {
    return _value ? L"true" : L"false";
}

ULWord TimeoutUnits(int _timeoutFrames, double _framesPerSecond) {
    const double units = _timeoutFrames * kUnitsPerSecond / _framesPerSecond;
    return static_cast<ULWord>(std::clamp<double>(units, 0, UINT32_MAX));
}

}  // namespace

std::optional<UWord> RelayWatchdog::WantedPair(const BoardChannel& _board, NTV2Channel _link,
                                               XMLParse::XMLNodeImpl& _props) {
    const bool wanted[] = {_props.GetAttribute<bool>(kBypass12Property), _props.GetAttribute<bool>(kBypass34Property)};
    const bool hasRelays = NTV2DeviceHasSDIRelays(_board.model);
    KX_LOG(kLogTrace, L"bypass12.enable:%d, bypass34.enable:%d, bDeviceHasSDIRelays:%d, m_DeviceID:0x%X", wanted[0],
           wanted[1], hasRelays, _board.model);
    const auto pair = static_cast<UWord>(_link / 2);
    return hasRelays && pair < std::size(wanted) && wanted[pair] ? std::optional(pair) : std::nullopt;
}

RelayWatchdog::RelayWatchdog(const BoardChannel& _board, UWord _pair, int _timeoutFrames, double _framesPerSecond,
                             BoardChanges& _changes)
    : m_board(_board) {
    const SharedSetting& enabled = _changes.Share(
        _board, _pair == 0 ? BoardSetting::Watchdog12 : BoardSetting::Watchdog34, WatchdogEnabled(_pair), true);
    _changes.Share(_board, BoardSetting::WatchdogTimeout, WatchdogTimeout(),
                   TimeoutUnits(_timeoutFrames, _framesPerSecond));
    KX_LOG(kLogTrace, L"SetSDIWatchdogEnable%ws bRes:%ws", _pair == 0 ? L"12" : L"34", Text(enabled.IsApplied()));
    Kick();
    Sleep(kRelaySettleMs);
    LogState();
}

void RelayWatchdog::Kick() const {
    KX_BOARD_TRY(m_board.card.KickSDIWatchdog());
}

void RelayWatchdog::LogState() const {
    NTV2RelayState status = NTV2_RELAY_STATE_INVALID;
    NTV2RelayState manual[] = {status, status};
    bool enabled[] = {false, false};
    ULWord timeout = 0;
    m_board.card.GetSDIWatchdogStatus(status);
    m_board.card.GetSDIWatchdogTimeout(timeout);
    for (UWord pair = 0; pair < 2; ++pair) {
        m_board.card.GetSDIWatchdogEnable(enabled[pair], pair);
        m_board.card.GetSDIRelayManualControl(manual[pair], pair);
    }
    KX_LOG(kLogTrace,
           L"(%ws) - GetSDIWatchdogState(): manualControl12:%d, manualControl34:%d, watchdogStatus:%d, "
           L"watchdogEnable12:%ws, watchdogEnable34:%ws, watchdogTimeout:%d",
           m_board.name.deviceName.c_str(), manual[0], manual[1], status, Text(enabled[0]), Text(enabled[1]), timeout);
}

}  // namespace kx
