// Turns the fields at a stream's cursor into XML elements. It serves one header or operation, on one thread.
#pragma once

#include "props/node.h"
#include "scte104/bitstream.h"
#include "scte104/field.h"

#include <optional>
#include <string>

namespace kx::scte104 {

class FieldReader {
public:
    // Every field is read; past the end of the stream they are zeros.
    explicit FieldReader(KXBitstream& _stream) : m_stream(_stream) {}
    // Only the fields that lie wholly within the next so many bytes are read.
    FieldReader(KXBitstream& _stream, size_t _byteCount)
        : m_stream(_stream), m_end(_stream.Position() + _byteCount * 8) {}

    // Appends an element for each field. False when it stopped at a field that the data does not hold.
    bool Read(Fields _fields, XMLParse::XMLNodeImpl& _parent);
    // Appends one element and gives its value.
    uint64_t ReadNumber(const Field& _field, XMLParse::XMLNodeImpl& _parent);
    // Two lower-case digits for each byte.
    std::wstring ReadHexBytes(size_t _count);

    // Whether the elements read so far give back every bit of the next so many bytes: each field was whole, nothing
    // is left over, and no entry of a list came out empty.
    bool IsFaithful() const { return m_isFaithful && BitsLeft() == 0; }
    // Whether the data ended, faithfully read, just before a field that needs bytes of its own.
    bool EndsBefore(const Field& _field) const;

private:
    bool ReadField(const Field& _field, XMLParse::XMLNodeImpl& _parent);
    bool ReadEntries(uint64_t _count, Fields _entry, XMLParse::XMLNodeImpl& _parent);
    void ReadDescriptors(const Field& _field, XMLParse::XMLNodeImpl& _parent);
    bool AreDescriptors(size_t _count);
    std::wstring ReadCharacters(const Field& _field);
    size_t LeastBitsOf(const Field& _field) const;

    size_t BitsLeft() const { return m_end ? *m_end - m_stream.Position() : m_stream.Remaining(); }
    bool Holds(size_t _bits) const { return !m_end || _bits <= BitsLeft(); }

    KXBitstream& m_stream;
    std::optional<size_t> m_end;
    size_t m_length = 0;  // the value of the last Length field
    bool m_isFaithful = true;
};

}  // namespace kx::scte104
