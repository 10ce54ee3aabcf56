#include "scte104/field_writer.h"

#include "base/numbers.h"
#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace kx::scte104 {
namespace {

using XMLParse::XMLNodeImpl;
using XMLParse::XMLNodePtr;

// The children of one element, handed out by name, each once and in document order. So the entries of a list find
// their own elements among their flat siblings. Without an element there are no children.
class Elements {
public:
    explicit Elements(XMLNodePtr _parent) : m_parent(std::move(_parent)) {}

    XMLNodePtr Take(const wchar_t* _name) {
        if (!m_parent || _name == nullptr) return {};
        XMLNodePtr element = m_parent->GetChildByName(Taken(_name), _name);
        if (element) m_taken.emplace_back(_name);
        return element;
    }

    // Empty when the field has no element left.
    std::optional<std::wstring> TakeText(const Field& _field) {
        std::optional<std::wstring> text;
        for (const wchar_t* name : {_field.name, _field.alias}) {
            if (const XMLNodePtr element = Take(name)) {
                text = element->GetText();
                if (!text->empty()) break;
            }
        }
        return text;
    }

    int Left(const wchar_t* _name) const {
        return m_parent && _name != nullptr ? m_parent->GetChildrenCount(_name) - Taken(_name) : 0;
    }

    bool HasAnyOf(Fields _fields) const {
        return std::ranges::any_of(_fields, [&](const Field& _field) {
            return Left(_field.name) + Left(_field.alias) > 0 ||
                   (_field.kind == Kind::Wrapper && HasAnyOf(_field.Children()));
        });
    }

    bool AreAllTaken() const { return !m_parent || std::ssize(m_taken) == m_parent->GetElementCount(); }
    size_t TakenCount() const { return m_taken.size(); }

private:
    int Taken(std::wstring_view _name) const { return static_cast<int>(std::ranges::count(m_taken, _name)); }

    XMLNodePtr m_parent;
    std::vector<std::wstring_view> m_taken;
};

// Str2Int64 goes through a double, which has only 53 bits. Empty for a number of more than 64.
std::optional<uint64_t> ControlWordOf(const std::wstring& _text) {
    const bool isHex = _text.find_first_of(L"xX") != std::wstring::npos;
    wchar_t* end = nullptr;
    errno = 0;
    const uint64_t value = std::wcstoull(_text.c_str(), &end, isHex ? 16 : 10);
    if (errno == ERANGE) return std::nullopt;
    return *end == L'\0' || *end == L' ' ? value : static_cast<uint64_t>(Str2Int64(_text));
}

bool IsHexOf(std::wstring_view _text, int64_t _byteCount) {
    return _text.size() % 2 == 0 && std::ssize(_text) / 2 == _byteCount &&
           std::ranges::all_of(_text, [](wchar_t _character) { return HexDigitValue(_character) >= 0; });
}

// Every Write answers false when the operation has to be refused.
class FieldWriter {
public:
    // In a list nothing tells which entry lacks the element, so no value can stand in for it.
    enum class Missing { IsZero, IsRefused };

    explicit FieldWriter(Payload& _payload) : m_payload(_payload) {}

    bool WriteGroup(Fields _fields, const XMLNodePtr& _group) {
        Elements elements(_group);
        return Write(_fields, elements, Missing::IsZero);
    }

    // An operation that was cut short after one of its fields, as capture shows it: its stated size ends there and
    // the fields after have no elements, so they are not written. A size below 0 is none: every field is written.
    bool WriteOperation(Fields _fields, const XMLNodePtr& _element, int64_t _statedBytes) {
        Elements elements(_element);
        const size_t start = m_payload.ByteCount();
        std::vector<size_t> takenAtCut;
        for (size_t i = 0; i < _fields.size(); ++i) {
            const auto written = static_cast<int64_t>(m_payload.ByteCount() - start);
            if (i > 0 && written == _statedBytes) takenAtCut.push_back(elements.TakenCount());
            if (!WriteField(_fields[i], elements, Missing::IsZero)) return false;
        }
        if (std::ranges::find(takenAtCut, elements.TakenCount()) != takenAtCut.end()) {
            m_payload.Truncate(start + static_cast<size_t>(_statedBytes));
        }
        return true;
    }

private:
    // More bytes or entries than any payload holds.
    static constexpr int64_t kTooMany = kMaxPayloadBytes + 1;

    bool Write(Fields _fields, Elements& _elements, Missing _missing) {
        return std::ranges::all_of(_fields,
                                   [&](const Field& _field) { return WriteField(_field, _elements, _missing); });
    }

    bool WriteField(const Field& _field, Elements& _elements, Missing _missing) {
        switch (_field.kind) {
        case Kind::Group:
        case Kind::Wrapper: {
            const XMLNodePtr group = _elements.Take(_field.name);
            if (!group && _field.kind == Kind::Wrapper) return Write(_field.Children(), _elements, _missing);
            return (group || _missing == Missing::IsZero) && WriteGroup(_field.Children(), group);
        }
        case Kind::Switch: return WriteSwitch(_field, _elements);
        case Kind::List:
        case Kind::Descriptors: return WriteList(_field, _elements);
        case Kind::Repeat: return WriteRepeat(_field.Children(), _elements);
        default: {
            const std::optional<std::wstring> text = _elements.TakeText(_field);
            return (text || _missing == Missing::IsZero) && WriteValue(_field, text.value_or(std::wstring()));
        }
        }
    }

    bool WriteValue(const Field& _field, const std::wstring& _text) {
        switch (_field.kind) {
        case Kind::ControlWord: {
            const std::optional<uint64_t> word = ControlWordOf(_text);
            m_payload.Put(word.value_or(0), _field.bits);
            return word.has_value();
        }
        case Kind::Character:
            if (!_text.empty()) m_payload.Put(_text.front(), _field.bits);
            return true;
        case Kind::Name: m_payload.PutName(_text); return true;
        case Kind::Length:
            m_length = Str2Int64(_text);
            m_payload.Put(static_cast<uint64_t>(m_length), _field.bits);
            return m_length >= 0;
        case Kind::Bytes:
        case Kind::Tail:
            m_payload.PutHexText(_text);
            return _field.kind == Kind::Tail || (std::ssize(_text) + 1) / 2 == m_length;
        case Kind::Upid: WriteUpid(_text); return true;
        default: m_payload.Put(static_cast<uint64_t>(Str2Int64(_text)), _field.bits); return true;
        }
    }

    void WriteUpid(std::wstring_view _text) {
        if (IsHexOf(_text, m_length)) {
            m_payload.PutHexText(_text);
            return;
        }
        const auto length = static_cast<size_t>(std::min(m_length, kTooMany));
        for (size_t i = 0; i < length; ++i) m_payload.Put(i < _text.size() ? _text[i] : 0, 8);
    }

    bool WriteSwitch(const Field& _field, Elements& _elements) {
        const auto value = static_cast<uint8_t>(TakeNumber(_field, _elements));
        m_payload.Put(value, _field.bits);
        if (value != 0) return Write(_field.Children(), _elements, Missing::IsZero);
        // A host may give the children for every entry. Those that are switched off must not go to the next one.
        for (const Field& child : _field.Children()) {
            if (_elements.Left(child.name) > _elements.Left(_field.name)) _elements.Take(child.name);
        }
        return true;
    }

    bool WriteList(const Field& _field, Elements& _elements) {
        const int64_t limit = std::min(TakeNumber(_field, _elements), kTooMany);
        const Payload::Slot count = m_payload.Reserve(_field.bits);
        uint64_t written = 0;
        for (int64_t i = 0; i < limit && !m_payload.IsTooLong() && _elements.HasAnyOf(_field.Children()); ++i) {
            const size_t before = m_payload.ByteCount();
            if (!Write(_field.Children(), _elements, Missing::IsRefused)) return false;
            written += m_payload.ByteCount() > before ? 1 : 0;
        }
        m_payload.Fill(count, written);
        return true;
    }

    bool WriteRepeat(Fields _entry, Elements& _elements) {
        while (!m_payload.IsTooLong() && _elements.HasAnyOf(_entry)) {
            if (!Write(_entry, _elements, Missing::IsRefused)) return false;
        }
        return m_payload.IsTooLong() || _elements.AreAllTaken();
    }

    static int64_t TakeNumber(const Field& _field, Elements& _elements) {
        return Str2Int64(_elements.TakeText(_field).value_or(std::wstring()));
    }

    Payload& m_payload;
    int64_t m_length = 0;  // the value of the last Length field
};

// The fields to write for an element with so many children. Empty when that number is refused. Fewer children than
// fields are the first fields of an operation that an older edition or a cut made shorter.
std::optional<Fields> FieldsFor(const Operation& _operation, size_t _children) {
    const Fields fields = _operation.fields;
    if (_operation.arity == Arity::OnePerField) {
        const bool isTaken = _children > 0 && _children <= fields.size();
        return isTaken ? std::optional(fields.first(_children)) : std::nullopt;
    }
    return _operation.arity == Arity::Any || _children > 0 ? std::optional(fields) : std::nullopt;
}

}  // namespace

void WriteFields(Fields _fields, const XMLNodePtr& _parent, Payload& _payload) {
    FieldWriter(_payload).WriteGroup(_fields, _parent);
}

HRESULT WriteOperationData(const Operation& _operation, const XMLNodeImpl& _data, Payload& _payload,
                           std::optional<int64_t> _statedBytes) {
    XMLNodePtr element = _data.GetChildByName(0, _operation.name);
    if (!element && _operation.alias != nullptr) element = _data.GetChildByName(0, _operation.alias);
    if (!element) return E_INVALIDARG;
    const auto children = static_cast<size_t>(element->GetElementCount());
    const std::optional<Fields> fields = FieldsFor(_operation, children);
    const int64_t stated = _statedBytes.value_or(-1);
    const size_t start = _payload.ByteCount();
    if (!fields || !FieldWriter(_payload).WriteOperation(*fields, element, stated)) return E_FAIL;
    // Without the fields that every edition has, only a stated size that agrees tells a short form from a mistake.
    const bool isShort =
        _operation.arity == Arity::OnePerField && children + _operation.optionalFields < _operation.fields.size();
    const bool agrees = !_statedBytes || stated == static_cast<int64_t>(_payload.ByteCount() - start);
    return isShort && !agrees ? E_FAIL : S_OK;
}

}  // namespace kx::scte104
