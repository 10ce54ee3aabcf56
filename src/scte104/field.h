// The terms in which the table of operations describes a message: one `Field` for each XML element.
// Constant data, for any thread.
#pragma once

#include "scte104/bitstream.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::scte104 {

enum class Kind : uint8_t {
    Number,
    Result,       // a number that is shown as 0xFFFF when all its bits are set
    ControlWord,  // a number that needs all of its 64 bits
    Character,
    Name,         // 32 characters, filled up with zeros
    Length,       // a number: the size in bytes of the next Bytes or Upid
    Bytes,        // hexadecimal text
    Upid,         // hexadecimal text; a host may also give characters
    Tail,         // hexadecimal text of all that is left of the operation
    Group,        // an element around its children
    Wrapper,      // a group that a host may leave out, giving its children in its place
    Switch,       // a number, followed by its children unless it is 0
    List,         // a count, followed by its children that many times
    Descriptors,  // a list of byte strings that share what is left of the operation
    Repeat,       // no element: its children as often as they fit into the operation
};

// In the text of a Name or a Character, a character from here on stands for the byte that is its low byte.
constexpr wchar_t kShownByLowByte = 0xFF00;

struct Field {
    Kind kind = Kind::Number;
    const wchar_t* name = nullptr;   // as the parser writes it
    size_t bits = 0;                 // 0 where the data decides
    const wchar_t* alias = nullptr;  // what the builder takes when `name` is missing or empty
    const Field* firstChild = nullptr;
    size_t childCount = 0;

    constexpr std::span<const Field> Children() const { return {firstChild, childCount}; }
};

using Fields = std::span<const Field>;

constexpr Field Number(const wchar_t* _name, size_t _bits, const wchar_t* _alias = nullptr) {
    return {Kind::Number, _name, _bits, _alias};
}

constexpr Field Name(const wchar_t* _name) {
    return {Kind::Name, _name, KXBitstream::kString32Bytes * 8};
}

constexpr Field Group(const wchar_t* _name, Fields _children, Kind _kind = Kind::Group) {
    return {_kind, _name, 0, nullptr, _children.data(), _children.size()};
}

constexpr Field Switch(const wchar_t* _name, Fields _children) {
    return {Kind::Switch, _name, 8, nullptr, _children.data(), _children.size()};
}

constexpr Field List(const wchar_t* _countName, Fields _entry, Kind _kind = Kind::List) {
    return {_kind, _countName, 8, nullptr, _entry.data(), _entry.size()};
}

constexpr Field Repeat(Fields _entry) {
    return {Kind::Repeat, nullptr, 0, nullptr, _entry.data(), _entry.size()};
}

// The bits that the fields take when all their counts, lengths and switches are 0.
constexpr size_t LeastBits(Fields _fields) {
    size_t bits = 0;
    for (const Field& field : _fields) {
        const bool isGroup = field.kind == Kind::Group || field.kind == Kind::Wrapper;
        bits += isGroup ? LeastBits(field.Children()) : field.bits;
    }
    return bits;
}

}  // namespace kx::scte104
