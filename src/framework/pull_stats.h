// The delivery statistics of one put, on the node "stat" of an object's property tree. A host asks for them by making
// that node; without it nothing is written. For the thread that puts.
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
    explicit PullStats(XMLParse::XMLNodeImpl& _props) : m_node(_props.GetNode(L"stat")) {}

    void Count(std::wstring_view _name, int _increase = 1) const;
    void Set(std::wstring_view _name, int _value) const;

    // The number of readers, and the lists that have an item for each.
    void ListReaders(const ReaderMap& _readers) const;

private:
    const XMLParse::XMLNodePtr m_node;
};

}  // namespace kx
