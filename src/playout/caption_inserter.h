// Turns a frame's captions into ancillary packets, in the forms that "cc_output" asks for, and wipes the screen after a
// break. A device keeps one over all its starts; only its output thread calls it.
#pragma once

#include <kestrix/frame.h>

#include "captions/cdp_encoder.h"
#include "props/node.h"

#include <ajaanc/includes/ancillarylist.h>

namespace kx {

class CaptionInserter {
public:
    explicit CaptionInserter(XMLParse::XMLNodePtr _props) : m_props(std::move(_props)) {}

    // Once for each frame that is sent.
    void EmbeddCC(IKXFrame& _frame, const MFrameInfo& _info, double _framesPerSecond, AJAAncillaryList& _packets);

private:
    // The log shows the numbers.
    enum class State { NothingToClear = -1, Shown = 0, EraseScreen = 1, EraseHidden = 2 };

    class Packets;

    void CC_Reset();
    void Clear(const Packets& _packets, const VidProps& _video);
    void Send(const Packets& _packets, IKXFrame& _frame);

    const XMLParse::XMLNodePtr m_props;
    State m_ccState = State::NothingToClear;
    uint16_t m_ccCounter = 0;
    CdpEncoder m_encoder;
};

}  // namespace kx
