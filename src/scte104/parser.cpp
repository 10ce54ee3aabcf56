#include "base/text.h"
#include "log/log.h"
#include "scte104/field_reader.h"
#include "scte104/operations.h"
#include "scte104/scte104_parser.h"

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

void ReadOperationData(const Operation* _operation, FieldReader _reader, XMLNodeImpl& _parent) {
    const XMLNodePtr data = _parent.AddNode(L"data");
    if (_operation != nullptr) _reader.Read(_operation->fields, *data->AddNode(_operation->name));
}

HRESULT SingleOpMessage2XML(KXBitstream& _stream, XMLNodeImpl& _message) {
    _message.SetName(kSingleOperationMessage);
    FieldReader reader(_stream);
    const uint64_t id = reader.ReadNumber(kOpId, _message);
    reader.ReadNumber(kMessageSize, _message);
    reader.Read(SingleOperationHeader(), _message);
    ReadOperationData(FindSingleOperation(static_cast<int64_t>(id)), reader, _message);
    return S_OK;
}

HRESULT Operation2XML(KXBitstream& _stream, XMLNodeImpl& _op) {
    FieldReader reader(_stream);
    const uint64_t id = reader.ReadNumber(kOpId, _op);
    const uint64_t length = reader.ReadNumber(kDataLength, _op);
    if (length * 8 > _stream.Remaining()) {
        KX_LOG(kLogError, L"Bad SCTE-104 request size: %lld", static_cast<int64_t>(length));
        return E_FAIL;
    }
    // Senders leave out the last fields of an operation, and newer ones add some: only data_length says where it ends.
    const size_t end = _stream.Position() + length * 8;
    ReadOperationData(FindMultipleOperation(static_cast<int64_t>(id)), FieldReader(_stream, length), _op);
    _stream.Seek(end);
    return S_OK;
}

HRESULT MultiOpMessage2XML(KXBitstream& _stream, XMLNodeImpl& _message) {
    _message.SetName(kMultipleOperationMessage);
    const size_t available = _stream.Remaining() / 8;
    _stream.GetBits(kOpId.bits);

    FieldReader reader(_stream);
    const uint64_t size = reader.ReadNumber(kMessageSize, _message);
    if (size > available) {
        KX_LOG(kLogError, L"Bad SCTE-104 message size. Actual: %u, Expected: %lld", static_cast<unsigned>(available),
               static_cast<int64_t>(size));
        return E_FAIL;
    }
    reader.Read(MultipleOperationHeader(), _message);

    const XMLNodePtr timestamp = _message.AddNode(L"timestamp");
    const std::optional<Fields> time = TimestampFields(reader.ReadNumber(kTimeType, *timestamp));
    if (!time) return kUnsupportedType;
    reader.Read(*time, *timestamp);

    const uint64_t count = reader.ReadNumber(kNumOps, _message);
    const XMLNodePtr ops = _message.AddNode(L"ops");
    HRESULT result = S_OK;
    for (uint64_t i = 0; i < count && SUCCEEDED(result); ++i) result = Operation2XML(_stream, *ops->AddNode(L"op"));
    return result;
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
