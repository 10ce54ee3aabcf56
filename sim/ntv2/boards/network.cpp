/*
 * Works out which SDI output feeds an IP input by comparing the input's receiver settings with the
 * senders of every board. The essence's value is the first index of its block of streams in both
 * the receiver and sender arrays, so the input's index is added to it. Sender and receiver must
 * use the same SFP, with active interfaces at both ends.
 */
#include "boards/network.h"

namespace ntv2sim {
namespace {

constexpr int kStreamsOfAKind = 4;

// A packet finds a receiver by its destination, so that is compared whatever the mask says. No sender tags a VLAN.
bool Takes(const rx_2110Config& _receiver, const tx_2110Config& _sender, const InterfaceState& _from, eSFP _sfp) {
    // A difference counts only when the receiver's mask has the bit for that field.
    const auto passes = [&](uint32_t _bit, bool _same) { return _same || (_receiver.rxMatch & _bit) == 0; };
    // An empty destination matches no sender, even one whose remote address is empty too. A
    // receiver that has the VLAN bit set takes nothing, since that comparison is always false.
    return !_receiver.destIP.empty() && _receiver.destIP == _sender.remoteIP[_sfp] &&
           passes(RX_MATCH_2110_SOURCE_IP, _receiver.sourceIP == _from.address) &&
           passes(RX_MATCH_2110_SOURCE_PORT, _receiver.sourcePort == _sender.localPort[_sfp]) &&
           passes(RX_MATCH_2110_DEST_PORT, _receiver.destPort == _sender.remotePort[_sfp]) &&
           passes(RX_MATCH_2110_PAYLOAD, _receiver.payloadType == _sender.payloadType) &&
           passes(RX_MATCH_2110_SSRC, _receiver.ssrc == _sender.ssrc) && passes(RX_MATCH_2110_VLAN, false);
}

// A stream does not describe itself: the receiver must have been told what the sender was.
bool Understands(const rx_2110Config& _receiver, const tx_2110Config& _sender, Essence _essence) {
    if (_essence == Essence::Pictures) return _receiver.videoFormat == _sender.videoFormat;
    // Packets need no agreement, so they pass here.
    return _essence != Essence::Samples || (_receiver.numAudioChannels == _sender.numAudioChannels &&
                                            _receiver.audioPktInterval == _sender.audioPktInterval);
}

// Guards the array indexing below: an index of four or more would run into the next kind of
// stream.
bool HasReceiver(Connector _input) {
    return _input.kind == Connector::Kind::Sdi && _input.index < kStreamsOfAKind;
}

}  // namespace

std::optional<Connector> FindSender(const std::deque<Board>& _boards, Connector _input, Essence _essence) {
    if (!HasReceiver(_input)) return std::nullopt;
    const int firstStream = static_cast<int>(_essence);
    const NetworkState& own = _boards[_input.board].network;
    const auto& [sfp, enabled, receiver] = own.receivers[firstStream + _input.index];
    if (!enabled || !own.interfaces[sfp].active) return std::nullopt;

    // Boards are searched in order, the input's own included, and the first match wins.
    for (const Board& board : _boards) {
        const InterfaceState& from = board.network.interfaces[sfp];
        for (int index = 0; index < kStreamsOfAKind && from.active; ++index) {
            const SenderState& sender = board.network.senders[firstStream + index];
            // An audio sender carries the channel that it was given, whatever its own number.
            const int channel = _essence == Essence::Samples ? sender.config.channel : index;
            // An audio sender may be given a channel beyond the first four; it is then passed
            // over.
            if (sender.enabled[sfp] && channel < kStreamsOfAKind && Takes(receiver, sender.config, from, sfp) &&
                Understands(receiver, sender.config, _essence)) {
                return Sdi(channel + 1, board.index);
            }
        }
    }
    return std::nullopt;
}

bool FitsStream(const Board& _board, Connector _input, NTV2VideoFormat _picture) {
    if (!HasReceiver(_input)) return true;
    // A disabled receiver constrains nothing, so every picture fits it.
    const ReceiverState& receiver = _board.network.receivers[NTV2_VIDEO1_STREAM + _input.index];
    return !receiver.enabled || Agree(receiver.config.videoFormat, _picture);
}

}  // namespace ntv2sim
