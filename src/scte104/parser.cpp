#include "base/text.h"
#include "log/log.h"
#include "scte104/field_reader.h"
#include "scte104/operations.h"
#include "scte104/scte104_parser.h"

#include <algorithm>
#include <vector>

namespace kx {
namespace {

using namespace scte104;
using XMLParse::XMLNodeImpl;
using XMLParse::XMLNodePtr;

constexpr HRESULT kUnsupportedType = HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE);

// A part of a longer message can hold control words without their opID, and a mislabelled packet can hold both.
void HideControlWords(XMLNodeImpl& _packet) {
    const std::wstring payload = _packet.GetText();
    if (HasScte104Identifiers(_packet) || payload.find(L"0301") != std::wstring::npos) {
        _packet.SetText(LengthForLog(payload));
    }
}

// Senders leave out the last fields: those of a newer edition, or all after where a cue was cut short. So the data may
// end before any field but the first, and the fields read up to there are shown, which the builder writes as they are.
bool ReadFields(const Operation& _operation, FieldReader& _reader, XMLNodeImpl& _element) {
    const Fields fields = _operation.fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0 && _reader.EndsBefore(fields[i])) break;
        if (!_reader.Read(fields.subspan(i, 1), _element)) return false;
    }
    return _reader.IsFaithful();
}

// A message is played out again from its text, so the text has to give back every byte. Data that the operation's
// fields do not describe exactly, such as an operation cut within a field or one of a newer, longer version, is shown
// as hexadecimal text, as is the data of an operation that is not known.
void ReadOperationData(const Operation* _operation, KXBitstream& _stream, size_t _byteCount, XMLNodeImpl& _parent) {
    const size_t start = _stream.Position();
    const XMLNodePtr data = _parent.AddNode(L"data");
    if (_operation != nullptr) {
        FieldReader reader(_stream, _byteCount);
        if (ReadFields(*_operation, reader, *data->AddNode(_operation->name))) return;
        data->RemoveAllChildren();
        _stream.Seek(start);
    }
    data->SetText(FieldReader(_stream).ReadHexBytes(_byteCount));
}

HRESULT ReportBadSize(size_t _actual, uint64_t _expected) {
    KX_LOG(kLogError, L"Bad SCTE-104 message size. Actual: %u, Expected: %lld", static_cast<unsigned>(_actual),
           static_cast<int64_t>(_expected));
    return E_FAIL;
}

// What messageSize counts: all but the payload descriptor. No packet carries more.
constexpr size_t kMaxMessageBytes = kMaxPayloadBytes - 1;

HRESULT SingleOpMessage2XML(KXBitstream& _stream, XMLNodeImpl& _message) {
    _message.SetName(kSingleOperationMessage);
    const size_t available = _stream.Remaining() / 8;
    FieldReader reader(_stream);
    const uint64_t id = reader.ReadNumber(kOpId, _message);
    const uint64_t size = reader.ReadNumber(kMessageSize, _message);
    reader.Read(SingleOperationHeader(), _message);
    const size_t headerBytes = (kOpId.bits + kMessageSize.bits + LeastBits(SingleOperationHeader())) / 8;
    if (size < headerBytes || size > std::min(available, kMaxMessageBytes)) return ReportBadSize(available, size);
    ReadOperationData(FindSingleOperation(static_cast<int64_t>(id)), _stream, size - headerBytes, _message);
    return S_OK;
}

HRESULT Operation2XML(KXBitstream& _stream, size_t _end, XMLNodeImpl& _op) {
    const bool holdsHeader = _stream.Position() + kOpId.bits + kDataLength.bits <= _end;
    FieldReader reader(_stream);
    const uint64_t id = reader.ReadNumber(kOpId, _op);
    const uint64_t length = reader.ReadNumber(kDataLength, _op);
    if (!holdsHeader || length * 8 > _end - _stream.Position()) {
        KX_LOG(kLogError, L"Bad SCTE-104 request size: %lld", static_cast<int64_t>(length));
        return E_FAIL;
    }
    ReadOperationData(FindMultipleOperation(static_cast<int64_t>(id)), _stream, length, _op);
    return S_OK;
}

HRESULT MultiOpMessage2XML(KXBitstream& _stream, XMLNodeImpl& _message) {
    _message.SetName(kMultipleOperationMessage);
    const size_t start = _stream.Position();
    const size_t available = _stream.Remaining() / 8;
    _stream.GetBits(kOpId.bits);

    FieldReader reader(_stream);
    const uint64_t size = reader.ReadNumber(kMessageSize, _message);
    if (size > std::min(available, kMaxMessageBytes)) return ReportBadSize(available, size);
    reader.Read(MultipleOperationHeader(), _message);

    const XMLNodePtr timestamp = _message.AddNode(L"timestamp");
    const std::optional<Fields> time = TimestampFields(reader.ReadNumber(kTimeType, *timestamp));
    if (!time) return kUnsupportedType;
    reader.Read(*time, *timestamp);

    const uint64_t count = reader.ReadNumber(kNumOps, _message);
    const XMLNodePtr ops = _message.AddNode(L"ops");
    const size_t end = start + size * 8;
    for (uint64_t i = 0; i < count; ++i) {
        if (const HRESULT result = Operation2XML(_stream, end, *ops->AddNode(L"op")); FAILED(result)) return result;
    }
    // The size that would be sent is that of the operations.
    if (_stream.Position() != end) return ReportBadSize((_stream.Position() - start) / 8, size);
    return S_OK;
}

}  // namespace

bool HasScte104Identifiers(XMLNodeImpl& _packet) {
    return _packet.GetAttribute<unsigned int>(L"DID") == kDid && _packet.GetAttribute<unsigned int>(L"SDID") == kSdid;
}

HRESULT SCTE104Parser::ParseData(const XMLNodePtr& _packet, const XMLNodePtr& _message) {
    KX_ASSERT_TEXT(_packet, "pVANC");
    KX_ASSERT_TEXT(_message, "pXML_SCTE104");
    if (!_packet || !_message) return E_INVALIDARG;
    const std::wstring text = _packet->GetText();
    if (!HasScte104Identifiers(*_packet) || text.empty() || text.size() % 2 != 0) {
        KX_LOG(kLogError, L"Bad SCTE-104 VANC packet: %ws", XMLForLog(_packet).c_str());
        return E_FAIL;
    }
    std::vector<uint8_t> payload(text.size() / 2);
    payload.resize(HexStr2Bytes(text, payload));

    KXBitstream stream(payload);
    const uint64_t descriptor = stream.GetBits(8);
    if (descriptor != kWholeMessage && descriptor != kDuplicateMessage) return kUnsupportedType;
    const bool isMultiple = stream.GetBits(kOpId.bits, false) == kMultipleOperationMark;
    return isMultiple ? MultiOpMessage2XML(stream, *_message) : SingleOpMessage2XML(stream, *_message);
}

std::wstring SCTE104Parser::XMLForLog(const XMLNodePtr& _packets, XMLParse::Layout _layout) {
    const XMLNodePtr copy = XMLParse::CreateNode();
    _packets->CopyInto(*copy, true);
    HideControlWords(*copy);
    for (const XMLNodePtr& packet : copy->GetElements()) HideControlWords(*packet);
    return copy->GetXML(_layout);
}

}  // namespace kx
