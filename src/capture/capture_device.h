// One input channel of one board, as the capture object drives it. Any thread may call it.
#pragma once

#include <memory>
#include <optional>

#include "aja/board_list.h"
#include "aja/board_modes.h"
#include "aja/ip_config.h"
#include "capture/running_input.h"
#include "framework/device_object.h"

namespace kx {

class MCaptureAJA2 final : public MCaptureBase {
public:
    // One device for each input channel in the machine.
    static DeviceMap<MCaptureBase> EnumDevicesXML(const XMLParse::XMLNodePtr& _root);

    MCaptureAJA2(ListedChannel _channel, const XMLParse::XMLNodePtr& _root);

    bool IsBusy() override { return AJALocker::IsChannelLocked(m_board.name); }
    bool CheckVidProps(const VidProps& _video) override;
    bool CheckAudProps(const AudProps& _audio) override;

    HRESULT Capture_OnPropsSet(std::wstring_view _name, std::wstring_view _value) override;

    // S_FALSE when it is open already, or the channel is busy.
    HRESULT Capture_Open(const XMLParse::XMLNodePtr& _props) override;
    // S_FALSE when it captures that format already.
    HRESULT Capture_Start(const AVProps& _wanted, MFrameCallback* _callback) override;
    HRESULT Capture_Stop() override;
    HRESULT Capture_Close() override;

private:
    ~MCaptureAJA2() override;

    // These need the device lock.
    HRESULT Start(const AVProps& _wanted, MFrameCallback* _callback, bool _resumes);
    void OnLineIn(std::wstring_view _value);
    void StopRunning();
    void TakeStream();

    const std::unique_ptr<CNTV2Card> m_card;
    const BoardChannel m_board;
    IpConfig m_ipConfig;
    std::atomic<bool> m_audioEnabled = true;

    AVProps m_wanted{};  // at the last start
    std::optional<StreamOwnership> m_stream;
    std::unique_ptr<RunningInput> m_running;
};

}  // namespace kx
