#include "scte104/field_reader.h"

#include <algorithm>

namespace kx::scte104 {
namespace {

using XMLParse::XMLNodeImpl;

// An SCTE 35 descriptor begins with its tag and the number of bytes that follow those two.
constexpr size_t kDescriptorHeadBits = 16;

size_t PeekDescriptorBytes(KXBitstream& _stream) {
    return kDescriptorHeadBits / 8 + (_stream.GetBits(kDescriptorHeadBits, false) & 0xFF);
}

}  // namespace

bool FieldReader::Read(Fields _fields, XMLNodeImpl& _parent) {
    return std::ranges::all_of(_fields, [&](const Field& _field) { return ReadField(_field, _parent); });
}

uint64_t FieldReader::ReadNumber(const Field& _field, XMLNodeImpl& _parent) {
    const uint64_t value = m_stream.GetBits(_field.bits);
    const bool isAllOnes = _field.kind == Kind::Result && value == 0xFFFF;
    _parent.AddNode(_field.name, isAllOnes ? L"0xFFFF" : std::to_wstring(value));
    return value;
}

size_t FieldReader::LeastBitsOf(const Field& _field) const {
    const bool hasLength = _field.kind == Kind::Bytes || _field.kind == Kind::Upid;
    return hasLength ? m_length * 8 : LeastBits({&_field, 1});
}

bool FieldReader::EndsBefore(const Field& _field) const {
    return IsFaithful() && LeastBitsOf(_field) > 0;
}

bool FieldReader::ReadField(const Field& _field, XMLNodeImpl& _parent) {
    const bool hasLength = _field.kind == Kind::Bytes || _field.kind == Kind::Upid;
    if (!Holds(LeastBitsOf(_field))) {
        m_isFaithful = false;
        return false;
    }
    switch (_field.kind) {
    case Kind::Number:
    case Kind::Result:
    case Kind::ControlWord: ReadNumber(_field, _parent); break;
    case Kind::Character:
    case Kind::Name: _parent.AddNode(_field.name, ReadCharacters(_field)); break;
    case Kind::Length: m_length = ReadNumber(_field, _parent); break;
    case Kind::Bytes:
    case Kind::Upid:
    case Kind::Tail: _parent.AddNode(_field.name, ReadHexBytes(hasLength ? m_length : BitsLeft() / 8)); break;
    case Kind::Group:
    case Kind::Wrapper: return Read(_field.Children(), *_parent.AddNode(_field.name));
    case Kind::Switch: return ReadNumber(_field, _parent) == 0 || Read(_field.Children(), _parent);
    case Kind::List: return ReadEntries(ReadNumber(_field, _parent), _field.Children(), _parent);
    case Kind::Descriptors: ReadDescriptors(_field, _parent); break;
    case Kind::Repeat: return ReadEntries(BitsLeft() / LeastBits(_field.Children()), _field.Children(), _parent);
    }
    return true;
}

bool FieldReader::ReadEntries(uint64_t _count, Fields _entry, XMLNodeImpl& _parent) {
    for (uint64_t i = 0; i < _count; ++i) {
        if (!Read(_entry, _parent)) return false;
    }
    return true;
}

// Data that is not a run of well-formed descriptors is cut into equal parts.
void FieldReader::ReadDescriptors(const Field& _field, XMLNodeImpl& _parent) {
    const size_t count = ReadNumber(_field, _parent);
    const size_t dataBytes = BitsLeft() / 8;
    const bool areDescriptors = AreDescriptors(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t bytes = areDescriptors ? PeekDescriptorBytes(m_stream) : dataBytes / count;
        // An empty image is not sent, so it would not be counted either.
        m_isFaithful = m_isFaithful && bytes > 0;
        _parent.AddNode(_field.Children().front().name, ReadHexBytes(bytes));
    }
}

// Whether so many descriptors, each as long as it says, make up exactly what is left.
bool FieldReader::AreDescriptors(size_t _count) {
    const size_t start = m_stream.Position();
    size_t found = 0;
    while (found < _count && PeekDescriptorBytes(m_stream) * 8 <= BitsLeft()) {
        m_stream.Seek(m_stream.Position() + PeekDescriptorBytes(m_stream) * 8);
        ++found;
    }
    const bool addUp = found == _count && BitsLeft() == 0;
    m_stream.Seek(start);
    return addUp;
}

// XML carries neither control characters nor a text of blanks alone, and the reader trims some characters at the ends
// of a text. So such bytes are shown as characters from U+FF00, the low byte of which is the byte, as are the bytes
// from 0x80. The zeros that fill a name up are left out.
std::wstring FieldReader::ReadCharacters(const Field& _field) {
    std::wstring text(_field.bits / 8, L'\0');
    for (wchar_t& character : text) {
        const auto byte = static_cast<wchar_t>(m_stream.GetBits(8));
        character = byte < L' ' || byte >= 0x80 ? static_cast<wchar_t>(kShownByLowByte | byte) : byte;
    }
    if (_field.kind == Kind::Name) {
        while (!text.empty() && text.back() == kShownByLowByte) text.pop_back();
    }
    if (std::ranges::all_of(text, [](wchar_t _character) { return _character == L' '; })) {
        for (wchar_t& character : text) character = kShownByLowByte | L' ';
    }
    return text;
}

std::wstring FieldReader::ReadHexBytes(size_t _count) {
    std::wstring text(_count * 2, L'0');
    for (wchar_t& digit : text) digit = L"0123456789abcdef"[m_stream.GetBits(4)];
    return text;
}

}  // namespace kx::scte104
