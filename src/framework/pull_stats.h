// The delivery statistics of one put, on the node "stat" of an object's property tree. A host asks for them by making
// that node; without it nothing is written. Nothing here throws: a frame is worth more than its statistics.
// For the thread that puts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "framework/reader.h"
#include "props/node.h"

namespace kx {

// "3, 1" and "0.5, 12.0, 1.234".
std::wstring Ints2Str(std::span<const int> _values);
std::wstring Doubles2Str(std::span<const double> _values);

class PullStats {
public:
    explicit PullStats(XMLParse::XMLNodeImpl& _props) noexcept;

    void Count(std::wstring_view _name, int _increase = 1) const noexcept;
    void Set(std::wstring_view _name, int _value) const noexcept;

    // The number of readers, and the lists that have an item for each.
    void ListReaders(const ReaderMap& _readers) const noexcept;

private:
    void WriteLists(const ReaderMap& _readers) const;

    XMLParse::XMLNodePtr m_node;
};

}  // namespace kx
