// The layout of SCTE 104 messages and of every operation that is known by name. The parser and the builder both walk
// this table, and a message is as long as that walk makes it. Constant data, for any thread.
#pragma once

#include "scte104/field.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::scte104 {

// The ancillary packet of SMPTE ST 2010. Its first byte describes the payload.
constexpr int kDid = 0x41;
constexpr int kSdid = 0x07;
constexpr uint8_t kWholeMessage = 0x08;
constexpr uint8_t kDuplicateMessage = 0x09;
constexpr size_t kMaxPayloadBytes = 255;

// Stands where a single operation message has its opID.
constexpr uint16_t kMultipleOperationMark = 0xFFFF;
// Its data are secrets, which no log line may show.
constexpr uint16_t kUpdateControlWord = 0x0301;

constexpr const wchar_t* kSingleOperationMessage = L"single_operation_message";
constexpr const wchar_t* kMultipleOperationMessage = L"multiple_operation_message";

// The fields that say what follows them, or how much.
constexpr Field kOpId = Number(L"opID", 16);
constexpr Field kMessageSize = Number(L"messageSize", 16);
constexpr Field kTimeType = Number(L"time_type", 8);
constexpr Field kNumOps = Number(L"num_ops", 8);
constexpr Field kDataLength = Number(L"data_length", 16);

// How many child elements the builder demands of an operation's element.
enum class Arity : uint8_t { Any, AtLeastOne, OnePerField };

struct Operation {
    uint16_t id = 0;
    const wchar_t* name = nullptr;  // as the parser writes it
    Fields fields = {};
    Arity arity = Arity::Any;
    size_t optionalFields = 0;       // with OnePerField: so many of the last fields may be left out
    const wchar_t* alias = nullptr;  // the builder takes this name too
};

// Null for an operation that is not known.
const Operation* FindSingleOperation(int64_t _id);
const Operation* FindMultipleOperation(int64_t _id);

// What follows messageSize, up to the data or the timestamp.
Fields SingleOperationHeader();
Fields MultipleOperationHeader();

// What follows time_type. Empty for a type that the standard does not have.
std::optional<Fields> TimestampFields(uint64_t _timeType);

// What the log shows in place of hexadecimal text that may hold control words.
std::wstring LengthForLog(std::wstring_view _hexText);

}  // namespace kx::scte104
