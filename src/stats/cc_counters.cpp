#include "stats/cc_counters.h"

#include "base/format.h"
#include "log/log.h"
#include "runtime/named_values.h"

#include <kestrix/frame.h>

#include <algorithm>

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;

constexpr std::wstring_view kName = L"cc_counters";
constexpr int kLastLine = 49;
constexpr size_t kMaxLinesText = 511;

struct Item {
    const wchar_t* name;
    bool mayBeText;
};

constexpr std::array<Item, 5> kItems = {
    {{L"C608", false}, {L"C708", false}, {L"GA94", false}, {L"SCTE-104", true}, {L"SCTE-35", true}}};

size_t PacketsIn(std::wstring_view _xml) {
    if (_xml.empty()) return 0;
    const XMLParse::XMLNodePtr root = XMLParse::CreateNode(L"fake");
    return root->LoadXML(_xml, XMLParse::LoadMode::ContentsOnly) == S_OK ? root->CollectNodes(L"packet").size() : 0;
}

}  // namespace

CAutoObj<CC_COUNTERS> CC_COUNTERS::GetFromNode(XMLNodeImpl& _node, bool& _created) {
    _created = false;
    if (auto found = _node.Objects().Find<CAutoObj<CC_COUNTERS>>(kName)) return found;
    // Of two threads that get here, one adds and both find the same.
    _created = _node.Objects().Add(kName, MakeAutoObj<CC_COUNTERS>());
    return _node.Objects().Find<CAutoObj<CC_COUNTERS>>(kName);
}

void CC_COUNTERS::CountFrame(IUnknown* _frame, XMLNodeImpl& _node) {
    bool created = false;
    const CAutoObj<CC_COUNTERS> counters = GetFromNode(_node, created);
    if (!KX_ASSERT_TEXT(counters, "pCC_Stat")) return;

    const std::lock_guard lock(counters->m_lock);
    bool carriesItems = false;
    if (Query<IKXNamedValues>(_frame)) {
        carriesItems = counters->CountItems(_frame);
        counters->CountPackets(_frame);
    }
    if (!counters->m_lines.empty()) _node.SetAttribute(L"cc_counters.anc", counters->LinesText());
    if (carriesItems) {
        _node.SetAttribute(kName, counters->ItemsText());
    } else if (created) {
        _node.SetAttribute(kName, L"-");
    }
}

bool CC_COUNTERS::CountItems(IUnknown* _frame) {
    bool any = false;
    for (size_t kind = 0; kind < kItems.size(); ++kind) {
        const auto& [name, mayBeText] = kItems[kind];
        if (NamedValues_GetInt64(_frame, name) != 0 || (mayBeText && NamedValues_GetStr(_frame, name).Get())) {
            ++m_frames[kind];
            any = true;
        }
    }
    return any;
}

void CC_COUNTERS::CountPackets(IUnknown* _frame) {
    for (int line = 1; line <= kLastLine; ++line) {
        const size_t packets = PacketsIn(NamedValues_GetStr(_frame, L"ANC.Line." + std::to_wstring(line)).View());
        if (packets == 0) continue;
        auto entry = std::ranges::find(m_lines, line, &LineCount::line);
        if (entry == m_lines.end()) entry = m_lines.insert(entry, {line, 0});
        entry->packets += static_cast<unsigned int>(packets);
    }
}

std::wstring CC_COUNTERS::ItemsText() const {
    const auto& [c608, c708, ga94, scte104, scte35] = m_frames;
    return Format(L"C608:%d C708:%d ATSC(C708):%d SCTE-104:%d SCTE-35:%d", c608, c708, ga94, scte104, scte35);
}

// A reader takes the text apart by its groups, so the groups that do not fit are left out whole.
std::wstring CC_COUNTERS::LinesText() const {
    std::wstring text;
    for (const auto& [line, packets] : m_lines) {
        const std::wstring group = Format(L"ANC.Line.%d:%d ", line, packets);
        if (text.size() + group.size() > kMaxLinesText) break;
        text += group;
    }
    return text;
}

}  // namespace kx
