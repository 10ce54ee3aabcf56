// Trees and texts for the tests of the property tree.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/bstr.h"
#include "props/node.h"

namespace kx::XMLParse {

// Hosts pass plain literals for BSTRs too.
inline BSTR B(const wchar_t* _text) {
    return const_cast<BSTR>(_text);
}

inline XMLNodePtr Tree(std::wstring_view _xml) {
    XMLNodePtr node = CreateNode();
    EXPECT_EQ(node->LoadXML(_xml), S_OK);
    return node;
}

// The whole tree on one line, with every run of text shown apart: a x='1'({text}b()).
inline std::wstring Shape(const XMLNodePtr& _node) {
    if (!_node) return L"none";
    if (_node->IsText()) return L'{' + _node->GetValue() + L'}';
    std::wstring shape = _node->GetName() + _node->GetAttributesText() + L'(';
    for (const XMLNodePtr& child : _node->GetChildren()) shape += Shape(child);
    return shape + L')';
}

inline std::wstring Repeat(std::wstring_view _text, size_t _times) {
    std::wstring repeated;
    for (size_t i = 0; i < _times; ++i) repeated += _text;
    return repeated;
}

}  // namespace kx::XMLParse
