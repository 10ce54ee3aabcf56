// Writes the fields that XML elements describe. It serves one header or operation, on one thread.
// Counts are those of what is written; the XML's own only set a limit.
#pragma once

#include "props/node.h"
#include "scte104/field.h"
#include "scte104/operations.h"
#include "scte104/payload.h"

#include <cstdint>
#include <optional>

namespace kx::scte104 {

// Fields that are always there: a missing element is written as 0.
void WriteFields(Fields _fields, const XMLParse::XMLNodePtr& _parent, Payload& _payload);

// The fields of the operation's element under "data". E_INVALIDARG when that element is missing, E_FAIL when its
// children do not make a whole operation. The stated size, where the text gives one, is that of the data alone: it
// tells an operation that was cut short after a field. After a failure the caller takes back what was written.
HRESULT WriteOperationData(const Operation& _operation, const XMLParse::XMLNodeImpl& _data, Payload& _payload,
                           std::optional<int64_t> _statedBytes);

}  // namespace kx::scte104
