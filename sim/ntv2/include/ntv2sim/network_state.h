// The ST 2110 settings of one simulated IP board. A plain value: Rig::Network gives a copy. The PTP domain and the two
// modes are in BoardState::registers, as on a board.
#pragma once

#include <array>

#include "ntv2config2110.h"

namespace ntv2sim {

constexpr ULWord kPtpDomainRegister = 0x42004;
constexpr ULWord kArbiterRegister = 0x85407;
constexpr ULWord kArbiter4KMode = 0x01;
constexpr ULWord kArbiterAudioCombine = 0x10;

struct InterfaceState {
    bool active = false;
    std::string address;
    std::string subnetMask;
    std::string gateway;

    bool operator==(const InterfaceState&) const = default;
};

struct ReceiverState {
    eSFP sfp = SFP_INVALID;
    bool enabled = false;
    rx_2110Config config;

    bool operator==(const ReceiverState&) const = default;
};

struct SenderState {
    std::array<bool, 2> enabled{};  // by SFP
    tx_2110Config config;

    bool operator==(const SenderState&) const = default;
};

struct NetworkState {
    std::array<uint8_t, 8> grandMaster{};
    std::array<InterfaceState, 2> interfaces;
    // By NTV2Stream.
    std::array<ReceiverState, NTV2_MAX_NUM_SINGLE_STREAMS> receivers;
    std::array<SenderState, NTV2_MAX_NUM_SINGLE_STREAMS> senders;

    bool operator==(const NetworkState&) const = default;
};

}  // namespace ntv2sim
