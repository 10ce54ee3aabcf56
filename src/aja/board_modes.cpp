#include "aja/board_modes.h"

#include "aja/board_call.h"

#include <ntv2devicefeatures.h>

namespace kx {

SavedTaskMode::SavedTaskMode(const BoardChannel& _board)
    : m_mode(_board, BoardSetting::TaskMode, TaskMode(), NTV2_OEM_TASKS) {}

StreamOwnership::StreamOwnership(CNTV2Card& _card, ULWord _application)
    : m_card(_card),
      m_application(_application),
      m_held(_card.AcquireStreamForApplication(_application, static_cast<int32_t>(GetCurrentProcessId()))) {}

StreamOwnership::~StreamOwnership() {
    if (!m_held) return;
    const auto process = static_cast<int32_t>(GetCurrentProcessId());
    ComBoundary([&] { KX_BOARD_TRY(m_card.ReleaseStreamForApplication(m_application, process)); });
}

bool ApplyMultiFormatMode(CNTV2Card& _card, NTV2DeviceID _model, bool _wanted) {
    if (!NTV2DeviceCanDoMultiFormat(_model)) return false;
    bool mode = !_wanted;
    _card.GetMultiFormatMode(mode);
    KX_LOG(kLogTrace, L"GetMultiFormatMode:%d", mode);
    if (mode == _wanted) return mode;

    if (_card.SetMultiFormatMode(_wanted)) mode = _wanted;
    _card.GetMultiFormatMode(mode);
    KX_LOG(kLogTrace, L"SetMultiFormatMode->GetMultiFormatMode:%d", mode);
    return mode;
}

}  // namespace kx
