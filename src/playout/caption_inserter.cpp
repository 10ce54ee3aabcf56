/*
 * Puts the closed captions of each frame into its list of ancillary packets, in the forms that a
 * setting selects. EmbeddCC handles one frame at a time: it either sends the captions that the
 * frame carries or, after a break in the material, uses the frame for erase commands. The caption
 * state, the CDP counter and the encoder carry over from frame to frame, so the frames have to
 * come in the order in which they are played.
 */
#include "playout/caption_inserter.h"

#include <array>
#include <bit>

#include "captions/cdp.h"
#include "captions/frame_captions.h"
#include "log/log.h"
#include "media/video_props.h"
#include "playout/playout_settings.h"

#include <ajaanc/includes/ancillarydata_cea608_vanc.h>
#include <ajaanc/includes/ancillarydata_cea708.h>

namespace kx {
namespace {

using Pairs = std::array<uint8_t, 4>;

// The bits of "cc_output".
constexpr int kPairPackets = 0x1;  // in SD only
// This form is built by the encoder from the CEA-608 pairs, whereas kOwnCdp passes on the CDP that
// came with the frame.
constexpr int kEncodedCdp = 0x2;
constexpr int kOwnCdp = 0x4;

constexpr uint8_t kField1Line = 12;
constexpr uint8_t kField2Line = 13;

// CEA-608 commands for both fields.
constexpr Pairs kEraseNonDisplayedMemory = {0x94, 0x2E, 0x9C, 0x2E};
constexpr Pairs kEraseDisplayedMemory = {0x94, 0x2C, 0x9C, 0x2C};

void LogPairs(const wchar_t* _form, uint32_t _c608) {
    const auto pairs = std::bit_cast<Pairs>(_c608);
    KX_LOG(kLogTrace, L"SEND CC608(%ws):%d,%d=[%hc,%hc]", _form, pairs[0], pairs[1], pairs[2] & 0x7F, pairs[3] & 0x7F);
}

}  // namespace

// The packet list of one frame, with the settings that hold for it.
class CaptionInserter::Packets {
public:
    // Reads the settings anew for each frame, so a change takes effect with the next one. It keeps
    // a reference to the list and must not outlive it.
    Packets(AJAAncillaryList& _list, XMLParse::XMLNodeImpl& _props, const VidProps& _video, double _framesPerSecond)
        : m_list(_list),
          m_forms(_props.GetAttribute<int>(kCcOutputProperty, kDefaultCcOutput)),
          m_line(static_cast<uint16_t>(_props.GetAttribute<int>(kCcLineProperty, kDefaultCcLine))),
          m_framesPerSecond(_framesPerSecond) {
        // A format without a size class, such as eMVF_Custom, also loses the pair packets.
        if (VideoFormat_GetRow(_video.videoFormat).sizeClass != kSizeSD) m_forms &= ~kPairPackets;
    }

    bool Wants(int _form) const noexcept { return (m_forms & _form) != 0; }

    void Embedd708(std::span<const uint8_t> _cdp) const { AddCdpPacket(CdpEncoder::Wrap(_cdp)); }
    void Embedd608(CdpEncoder& _encoder, uint32_t _c608) const {
        AddCdpPacket(_encoder.Encode(_c608, m_framesPerSecond));
    }

    void AddPairPackets(uint32_t _c608) const {
        // Bytes 0 and 1 in memory are the pair of field 1, bytes 2 and 3 that of field 2.
        const auto pairs = std::bit_cast<Pairs>(_c608);
        for (const bool field2 : {false, true}) {
            AJAAncillaryData_Cea608_Vanc packet;
            packet.SetLocationLineNumber(field2 ? kField2Line : kField1Line);
            packet.SetLine(field2, kField1Line);
            packet.SetCEA608Bytes(pairs[field2 ? 2 : 0], pairs[field2 ? 3 : 1]);
            m_list.AddAncillaryData(packet);
        }
    }

private:
    // An empty word list means that no CDP could be made. The frame then goes out without this
    // packet, and only a warning is logged.
    void AddCdpPacket(const std::vector<uint16_t>& _words) const {
        const AJAAncDataLoc place(AJAAncDataLink_A, AJAAncDataChannel_Y, AJAAncDataSpace_VANC, m_line, 0,
                                  AJAAncDataStream_1);
        AJAAncillaryData_Cea708 packet;
        if (_words.empty() ||
            AJA_FAILURE(packet.SetFromSMPTE334(_words.data(), static_cast<uint32_t>(_words.size()), place))) {
            KX_LOG(kLogWarning, L"A caption packet is damaged, or has no form at this rate, and is left out");
            return;
        }
        m_list.AddAncillaryData(packet);
    }

    AJAAncillaryList& m_list;
    int m_forms;
    uint16_t m_line;
    double m_framesPerSecond;
};

void CaptionInserter::EmbeddCC(IKXFrame& _frame, const MFrameInfo& _info, double _framesPerSecond,
                               AJAAncillaryList& _packets) {
    // Comes before the choice between Clear and Send, so that the first frame after the break
    // already carries an erase command.
    if ((_info.time.flags & kFrameBreakMask) == kFrameBreak && m_props->GetAttribute<bool>(kCcClearProperty, true))
        CC_Reset();
    const VidProps video = VidProps_Normalized(_info.props.video);
    const Packets packets(_packets, *m_props, video, _framesPerSecond);
    m_ccState > State::Shown ? Clear(packets, video) : Send(packets, _frame);
}

// Starts a clear only when captions were sent. A second break during a clear does not restart it.
void CaptionInserter::CC_Reset() {
    const bool shown = m_ccState == State::Shown;
    if (shown) m_ccState = State::EraseHidden;
    KX_LOG(kLogTrace, L"%ws CC Reset", shown ? L"FORCE" : L"SKIP");
}

// Takes two frames, whose own captions are not sent.
void CaptionInserter::Clear(const Packets& _packets, const VidProps& _video) {
    KX_LOG(kLogTrace, L"Clear CC (clr=%d)", static_cast<int>(m_ccState));
    // The first frame erases the hidden memory and the second the displayed one, which ends the
    // clear.
    const bool last = m_ccState == State::EraseScreen;
    m_ccState = last ? State::NothingToClear : State::EraseScreen;
    const auto c608 = std::bit_cast<uint32_t>(last ? kEraseDisplayedMemory : kEraseNonDisplayedMemory);
    // Numbered as a frame's own CDP is, before the increment: a decoder takes a number that comes twice for a repeat.
    if (_packets.Wants(kOwnCdp)) _packets.Embedd708(MCC::CreateCDPFromC608(c608, m_ccCounter++, _video.videoFormat));
    if (_packets.Wants(kEncodedCdp)) _packets.Embedd608(m_encoder, c608);
    if (_packets.Wants(kPairPackets)) _packets.AddPairPackets(c608);
}

void CaptionInserter::Send(const Packets& _packets, IKXFrame& _frame) {
    uint32_t c608 = 0;
    std::vector<uint8_t> c708;
    // Hands over the same counter that Clear advances, so both kinds of CDP share one numbering.
    KXFrame_CCGet(&_frame, &c608, &c708, &m_ccCounter);
    if (_packets.Wants(kOwnCdp) && c708.size() > kC708Tag.size()) {
        KX_LOG(kLogTrace, L"SEND C708:%08X(%d)", PtrToUlong(c708.data()), static_cast<int>(c708.size()));
        // The tag in front of the CDP is not part of the packet and is skipped; data no longer
        // than the tag is not sent.
        _packets.Embedd708(std::span(c708).subspan(kC708Tag.size()));
    }
    if (c608 == 0) return;
    if (_packets.Wants(kEncodedCdp)) {
        LogPairs(L"ANC", c608);
        _packets.Embedd608(m_encoder, c608);
        // Records that a decoder may now be showing text, which is what lets a later CC_Reset
        // start a clear.
        m_ccState = State::Shown;
    }
    if (_packets.Wants(kPairPackets)) {
        LogPairs(L"Line21", c608);
        _packets.AddPairPackets(c608);
        m_ccState = State::Shown;
    }
}

}  // namespace kx
