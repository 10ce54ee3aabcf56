#include "framework/pull_stats.h"

#include <vector>

#include "base/format.h"
#include "com/error.h"
#include "runtime/named_values.h"

namespace kx {
namespace {

constexpr std::wstring_view kBuffers = L"pull.buffers";
constexpr std::wstring_view kDelay = L"pull.delay";
constexpr std::wstring_view kDropped = L"pull.dropped";

// The delay of an empty queue.
constexpr double kNoDelay = -1;

template <class T, class ToText>
std::wstring Join(std::span<const T> _values, ToText _toText) {
    std::wstring list;
    for (const T& value : _values) {
        if (!list.empty()) list += L", ";
        list += _toText(value);
    }
    return list;
}

std::wstring ShortDecimal(double _value) {
    std::wstring text = Format(L"%.03f", _value);
    while (text.ends_with(L'0') && !text.ends_with(L".0")) text.pop_back();
    return text;
}

}  // namespace

std::wstring Ints2Str(std::span<const int> _values) {
    return Join(_values, [](int _value) { return Format(L"%d", _value); });
}

std::wstring Doubles2Str(std::span<const double> _values) {
    return Join(_values, ShortDecimal);
}

PullStats::PullStats(XMLParse::XMLNodeImpl& _props) noexcept {
    ComBoundary([&] { m_node = _props.GetNode(L"stat"); });
}

void PullStats::Count(std::wstring_view _name, int _increase) const noexcept {
    if (m_node) ComBoundary([&] { m_node->IncrementAttribute(_name, _increase); });
}

void PullStats::Set(std::wstring_view _name, int _value) const noexcept {
    if (m_node) ComBoundary([&] { m_node->SetAttribute(_name, _value); });
}

void PullStats::ListReaders(const ReaderMap& _readers) const noexcept {
    Set(L"pull.readers", static_cast<int>(_readers.size()));
    if (m_node) ComBoundary([&] { WriteLists(_readers); });
}

void PullStats::WriteLists(const ReaderMap& _readers) const {
    if (_readers.empty()) {
        m_node->RemoveAttributes({kBuffers, kDelay, kDropped});
        return;
    }

    std::vector<int> lengths;
    std::vector<double> delays;
    std::vector<int> drops;
    for (const auto& [id, reader] : _readers) {
        const ReaderState state = reader->GetState();
        const CComPtr<IKXFrame> oldest = reader->GetOldest();
        lengths.push_back(state.count);
        delays.push_back(oldest ? NamedValues_AgeMs(oldest.Get()) : kNoDelay);
        drops.push_back(static_cast<int>(state.totalDrops));
    }
    m_node->SetAttribute(kBuffers, Ints2Str(lengths));
    m_node->SetAttribute(kDelay, Doubles2Str(delays));
    m_node->SetAttribute(kDropped, Ints2Str(drops));
}

}  // namespace kx
