#include "base/numbers.h"
#include "base/text.h"
#include "log/log.h"
#include "scte104/field_writer.h"
#include "scte104/operations.h"
#include "scte104/payload.h"
#include "scte104/scte104_parser.h"

#include <cmath>
#include <optional>
#include <string>

namespace kx {
namespace {

using namespace scte104;
using XMLParse::XMLNodeImpl;
using XMLParse::XMLNodePtr;

constexpr int kDefaultLine = 12;
// messageSize counts all but the payload descriptor.
constexpr size_t kDescriptorBytes = 1;

// What a single operation message and an "op" have in common. The size is messageSize or data_length.
struct Request {
    Request(XMLNodeImpl& _element, const Field& _size)
        : element(_element),
          size(_size),
          idText(_element.GetNodeText(kOpId.name)),
          hasId(!idText.empty()),
          id(Str2Int64(idText)),
          data(_element.GetNode(L"data")),
          rawData(data ? data->GetText() : std::wstring()) {}

    uint16_t IdOnWire() const { return static_cast<uint16_t>(id); }

    // Behind the mark of a multiple operation message the data may be any operations.
    std::wstring RawDataForLog() const {
        const bool isSecret = IdOnWire() == kUpdateControlWord || IdOnWire() == kMultipleOperationMark;
        return isSecret ? LengthForLog(rawData) : rawData;
    }

    int64_t StatedSize() const { return Str2Int64(element.GetNodeText(size.name)); }
    // Of the data alone, when the text states a size; -1 when that is too small to hold even the header.
    std::optional<int64_t> StatedDataSize(int64_t _sizeWithoutData) const {
        if (element.GetNodeText(size.name).empty()) return std::nullopt;
        const int64_t stated = StatedSize();
        return stated >= _sizeWithoutData ? stated - _sizeWithoutData : -1;
    }

    // A captured operation whose data was too short for its fields has neither raw data nor an element, and its size
    // says that it had no data.
    bool IsStatedEmpty(int64_t _sizeWithoutData) const {
        return data && rawData.empty() && !data->GetElementByIndex(0) && !element.GetNodeText(size.name).empty() &&
               StatedSize() == _sizeWithoutData;
    }

    XMLNodeImpl& element;
    const Field& size;
    std::wstring idText;
    bool hasId;
    int64_t id;
    XMLNodePtr data;
    std::wstring rawData;
};

HRESULT ReportMissingData(const Request& _request) {
    KX_LOG(kLogTrace, L"nOpID:%lld pXMLData is EMPTY", _request.id);
    return E_FAIL;
}

// An operation that is not known goes out as a bare header, unless the text shows that it had more.
HRESULT WriteSingleOperationData(const Request& _request, Payload& _payload) {
    const auto headerBytes = static_cast<int64_t>(_payload.ByteCount() - kDescriptorBytes);
    const Operation* operation = FindSingleOperation(_request.id);
    if (operation == nullptr) {
        const bool hasData = _request.data->GetElementCount() > 0 || _request.StatedSize() > headerBytes;
        return hasData ? E_FAIL : S_OK;
    }
    if (operation->fields.empty() || _request.IsStatedEmpty(headerBytes)) return S_OK;
    const HRESULT result =
        WriteOperationData(*operation, *_request.data, _payload, _request.StatedDataSize(headerBytes));
    return SUCCEEDED(result) ? S_OK : E_FAIL;
}

HRESULT XML2SingleOpMessage(const XMLNodePtr& _message, Payload& _payload) {
    const Request request(*_message, kMessageSize);
    if (!request.data) return ReportMissingData(request);
    _payload.Put(request.IdOnWire(), kOpId.bits);
    const Payload::Slot size = _payload.Reserve(kMessageSize.bits);
    WriteFields(SingleOperationHeader(), _message, _payload);

    HRESULT result = S_OK;
    if (request.rawData.empty()) {
        result = WriteSingleOperationData(request, _payload);
        KX_LOG(kLogTrace, L"nOpID:%lld hr=%08X", request.id, result);
    } else {
        _payload.PutHexText(request.rawData);
        KX_LOG(kLogTrace, L"nOpID:%lld Data=%ws", request.id, request.RawDataForLog().c_str());
    }
    _payload.Fill(size, _payload.ByteCount() - kDescriptorBytes);
    return result;
}

// S_FALSE when the operation is left out.
HRESULT WriteOperation(const Request& _request, Payload& _payload) {
    const size_t start = _payload.ByteCount();
    _payload.Put(_request.IdOnWire(), kOpId.bits);
    const Payload::Slot length = _payload.Reserve(kDataLength.bits);
    const size_t dataStart = _payload.ByteCount();

    // Without its opID, raw data would go out as operation 0.
    HRESULT result = E_NOTIMPL;
    if (_request.hasId && !_request.rawData.empty()) {
        _payload.PutHexText(_request.rawData);
        KX_LOG(kLogTrace, L"nOpID:%lld Data:%ws", _request.id, _request.RawDataForLog().c_str());
        result = S_OK;
    } else if (_request.hasId && _request.IsStatedEmpty(0)) {
        result = S_OK;
    } else if (const Operation* operation = FindMultipleOperation(_request.id)) {
        if (!_request.data) return ReportMissingData(_request);
        result = WriteOperationData(*operation, *_request.data, _payload, _request.StatedDataSize(0));
        KX_LOG(kLogTrace, L"nOpID:%lld hr=%08X", _request.id, result);
    }

    if (FAILED(result)) {
        KX_LOG(kLogWarning, L"SCTE-104 operation left out. nOpID:%lld hr=%08X", _request.id, result);
        _payload.Truncate(start);
        return S_FALSE;
    }
    _payload.Fill(length, _payload.ByteCount() - dataStart);
    return S_OK;
}

HRESULT WriteOperations(XMLNodeImpl& _message, Payload& _payload) {
    const XMLNodePtr ops = _message.GetNode(L"ops");
    if (!ops) {
        KX_LOG(kLogTrace, L"pXMLOps is EMPTY");
        _payload.Put(0, kNumOps.bits);
        return S_OK;
    }
    const int given = ops->GetChildrenCount(L"op");
    const double stated = std::trunc(Str2Double(_message.GetNodeText(kNumOps.name, L"-1")));
    const int limit = stated >= 0 && stated < given ? static_cast<int>(stated) : given;

    const Payload::Slot count = _payload.Reserve(kNumOps.bits);
    uint64_t written = 0;
    for (int i = 0; i < limit && !_payload.IsTooLong(); ++i) {
        const HRESULT result = WriteOperation(Request(*ops->GetChildByName(i, L"op"), kDataLength), _payload);
        if (FAILED(result)) return result;
        written += result == S_OK ? 1 : 0;
    }
    _payload.Fill(count, written);
    const bool wereOperationsMeant = given > 0 || stated > 0;
    return written == 0 && wereOperationsMeant ? E_FAIL : S_OK;
}

// A type that the standard does not have counts as 0: no time.
void WriteTimestamp(const XMLNodePtr& _timestamp, Payload& _payload) {
    const double stated = _timestamp ? Str2Double(_timestamp->GetNodeText(kTimeType.name)) : 0;
    const uint64_t type = stated >= 0 && stated <= UINT8_MAX ? static_cast<uint64_t>(stated) : 0;
    const std::optional<Fields> time = TimestampFields(type);
    _payload.Put(time ? type : 0, kTimeType.bits);
    WriteFields(time.value_or(Fields()), _timestamp, _payload);
}

HRESULT XML2MultiOpMessage(const XMLNodePtr& _message, Payload& _payload) {
    _payload.Put(kMultipleOperationMark, kOpId.bits);
    const Payload::Slot size = _payload.Reserve(kMessageSize.bits);
    WriteFields(MultipleOperationHeader(), _message, _payload);
    WriteTimestamp(_message->GetNode(L"timestamp"), _payload);
    const HRESULT result = WriteOperations(*_message, _payload);
    _payload.Fill(size, _payload.ByteCount() - kDescriptorBytes);
    return result;
}

HRESULT WriteMessage(XMLNodeImpl& _wrapper, Payload& _payload) {
    const XMLNodePtr single = _wrapper.GetNode(kSingleOperationMessage);
    const XMLNodePtr multiple = _wrapper.GetNode(kMultipleOperationMessage);
    if (!single && !multiple) {
        KX_LOG(kLogWarning, L"Not valid struct");
        return S_FALSE;
    }
    _payload.Put(kWholeMessage, kDescriptorBytes * 8);
    HRESULT result = single ? XML2SingleOpMessage(single, _payload) : XML2MultiOpMessage(multiple, _payload);
    if (SUCCEEDED(result) && _payload.IsTooLong()) {
        KX_LOG(kLogWarning, L"SCTE-104 message refused: a packet carries at most %d bytes",
               static_cast<int>(kMaxPayloadBytes));
        result = E_FAIL;
    }
    if (FAILED(result)) {
        KX_LOG(kLogWarning, single ? L"XML2SingleOpMessage incorrect." : L"XML2MultiOpMessage incorrect.");
    }
    return result;
}

// The parser shows some bytes as the characters from U+FF00 whose low byte they are, which the XML reader trims as
// blanks. Only a character's low byte counts here, so the reader gets them as characters of private use.
XMLNodePtr LoadDocument(std::wstring_view _text) {
    std::wstring text(_text);
    for (wchar_t& character : text) {
        constexpr wchar_t kPrivateUse = 0xE000;
        if (character >= kShownByLowByte) character = static_cast<wchar_t>(kPrivateUse | (character & 0xFF));
    }
    XMLNodePtr document = XMLParse::CreateNode(L"fake");
    document->LoadXML(text, XMLParse::LoadMode::ContentsOnly);
    return document;
}

}  // namespace

HRESULT SCTE104Parser::Str2ANC(std::wstring_view _text, const XMLNodePtr& _packet) {
    if (_text.empty() || !_packet) return S_FALSE;
    const XMLNodePtr wrapper = LoadDocument(_text)->GetNode(L"SCTE104");
    if (!wrapper) return E_INVALIDARG;
    Payload payload;
    const HRESULT result = WriteMessage(*wrapper, payload);
    if (result == S_OK) {
        _packet->SetAttribute(L"DID", kDid);
        _packet->SetAttribute(L"SDID", kSdid);
        _packet->SetAttribute(L"line", wrapper->GetAttribute<int>(L"line", kDefaultLine));
        _packet->SetText(Bytes2HexStr(payload.Bytes()));
    }
    return result;
}

}  // namespace kx
