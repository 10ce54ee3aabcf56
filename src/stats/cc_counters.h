// Running totals of the captions, cues and ancillary packets that frames carried. They hang on the statistics node, so
// they outlast a reset and the device that counted them. Any thread.
#pragma once

#include "base/auto_obj.h"
#include "props/node.h"

#include <array>
#include <utility>
#include <vector>

namespace kx {

class CC_COUNTERS : public AutoObjBase {
public:
    // The node's counters, which are made when it has none.
    static CAutoObj<CC_COUNTERS> GetFromNode(XMLParse::XMLNodeImpl& _node, bool& _created);

    // Counts the frame on the node's counters and publishes them as "cc_counters" and "cc_counters.anc".
    static void CountFrame(IUnknown* _frame, XMLParse::XMLNodeImpl& _node);

private:
    struct LineCount {
        int line;
        unsigned int packets;
    };

    bool CountItems(IUnknown* _frame);
    void CountPackets(IUnknown* _frame);
    std::wstring ItemsText() const;
    std::wstring LinesText() const;

    // The devices of one object share a node, and so its counters.
    CriticalSection m_lock;
    std::array<unsigned int, 5> m_frames{};  // that carried each kind of item
    std::vector<LineCount> m_lines;          // in order of first appearance
};

}  // namespace kx
