// One output channel of one board, as the playout object drives it. Any thread may call it.
#pragma once

#include <memory>

#include "aja/board_list.h"
#include "framework/device_object.h"
#include "playout/running_output.h"

namespace kx {

class MRendererAJA2 final : public MRenderBase {
public:
    // One device for each output channel in the machine. Publishes the keying options of the last board.
    static DeviceMap<MRendererAJA2> EnumDevicesXML(const XMLParse::XMLNodePtr& _root);

    MRendererAJA2(ListedChannel _channel, const XMLParse::XMLNodePtr& _root);

    bool IsBusy() override { return AJALocker::IsChannelLocked(m_board.name); }
    bool IsVideoFormatSupported(const VidProps& _video) const { return CanPlayVideoFormat(m_board.model, _video); }

    HRESULT Render_OnPropsSet(std::wstring_view _name, std::wstring_view _value) override;

    // S_FALSE when it is open already; kChannelBusy.
    HRESULT Render_Open(const XMLParse::XMLNodePtr& _props) override;
    // S_FALSE when it is started already; kChannelBusy; kFormatNotUsable for any other failure.
    HRESULT Render_Start(const AVProps& _format) override;
    // Starts or restarts the channel as the frame needs, and waits until the frame before it has been taken. S_FALSE
    // when the frame is dropped because that took too long, or because the channel was stopped meanwhile.
    HRESULT Render_Frame(IKXFrame* _frame) override;
    HRESULT Render_Stop() override;
    HRESULT Render_Close() override;

private:
    ~MRendererAJA2() override;

    const std::unique_ptr<CNTV2Card> m_card;
    const BoardChannel m_board;
    const std::vector<NTV2Channel> m_boardChannels;
    IpConfig m_ipConfig;
    CaptionInserter m_captions;
    MStat m_statistics;

    Keying m_keying;
    std::unique_ptr<RunningOutput> m_running;
};

}  // namespace kx
