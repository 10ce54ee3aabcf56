// The status codes of AJA's base library.
#pragma once

enum AJAStatus {
    AJA_STATUS_SUCCESS = 0,
    AJA_STATUS_FAIL = -1,
    AJA_STATUS_RANGE = -4,
    AJA_STATUS_NULL = -6,
    AJA_STATUS_BUSY = -10,
    AJA_STATUS_UNSUPPORTED = -13,
    AJA_STATUS_MEMORY = -16,
};

constexpr bool AJA_FAILURE(AJAStatus _status) {
    return _status < AJA_STATUS_SUCCESS;
}
