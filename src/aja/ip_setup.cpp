/*
 * Writes the network and the streams of a Settings2110 to the board through CNTV2Config2110.
 * SetupReceive2110 and SetupTransmit2110 share SetUp, which first calls TakeNetwork, then picks
 * the channel's entries with EntriesOf and hands them one by one to Receive or Transmit. Former
 * state is read before a change, and an undo for it goes into the BoardChanges of the start. Step
 * logs a call that failed and passes its result on, so that the caller decides whether the setup
 * ends there.
 */
#include "aja/ip_setup.h"

#include <algorithm>
#include <tuple>

#include "aja/format_maps.h"
#include "log/log.h"

#include <ws2tcpip.h>

namespace kx {
namespace {

constexpr int kStreamsOf4K = 4;
constexpr int kAudioChannels = 16;
constexpr size_t kSfps = 2;

// Each of the four streams of a 4K picture carries an HD one.
constexpr std::pair<NTV2VideoFormat, NTV2VideoFormat> kStreamFormats[] = {
    {NTV2_FORMAT_4x1920x1080p_2398, NTV2_FORMAT_1080p_2398},
    {NTV2_FORMAT_4x1920x1080p_2400, NTV2_FORMAT_1080p_2400},
    {NTV2_FORMAT_4x1920x1080p_2500, NTV2_FORMAT_1080p_2500},
    {NTV2_FORMAT_4x1920x1080p_2997, NTV2_FORMAT_1080p_2997},
    {NTV2_FORMAT_4x1920x1080p_3000, NTV2_FORMAT_1080p_3000},
    {NTV2_FORMAT_4x1920x1080p_5000, NTV2_FORMAT_1080p_5000_A},
    {NTV2_FORMAT_4x1920x1080p_5994, NTV2_FORMAT_1080p_5994_A},
    {NTV2_FORMAT_4x1920x1080p_6000, NTV2_FORMAT_1080p_6000_A},
};

bool Step(const char* _name, bool _done) {
    if (!_done) KX_LOG(kLogError, L"SetupBoard2110() - %hs() FAILED", _name);
    return _done;
}

// SetUpNetwork calls this twice. With _evenZeros false a domain or an ID of 0 is left out; with
// true both are written whatever they are. A document with domain 5 and no ID writes the domain
// before the modes, then the domain again and the empty ID after them.
void SetPtp(CNTV2Config2110& _config, const Net2110Settings& _network, bool _evenZeros) {
    if (_evenZeros || _network.ptpDomain != 0) {
        Step("SetPTPDomain", _config.SetPTPDomain(static_cast<uint8_t>(_network.ptpDomain)));
    }
    if (_evenZeros || _network.ptpPreferredGMID != GrandMasterId{}) {
        Step("SetPTPPreferredGrandMasterId", _config.SetPTPPreferredGrandMasterId(_network.ptpPreferredGMID.data()));
    }
}

// Only an interface that cannot be configured makes this fail. For the reference, PTP, the two
// modes and the disabling of an SFP a failure is logged, and the setup goes on.
bool SetUpNetwork(CNTV2Card& _card, CNTV2Config2110& _config, const Net2110Settings& _network) {
    Step("SetReference", _card.SetReference(NTV2_REFERENCE_SFP1_PTP));
    SetPtp(_config, _network, false);
    Step("Set4KModeEnable", _config.Set4KModeEnable(_network.setup4k));
    Step("SetAudioCombineEnable", _config.SetAudioCombineEnable(_network.audioCombine));
    SetPtp(_config, _network, true);

    for (size_t index = 0; index < std::min(_network.sfps.size(), kSfps); ++index) {
        const auto sfp = static_cast<eSFP>(index);
        // The names bind by position to the members of Sfp2110Settings. Three of them are strings,
        // so another order there would swap address, mask and gateway here without a compile
        // error.
        const auto& [address, mask, gateway, enable] = _network.sfps[index];
        if (!enable) {
            Step("DisableNetworkInterface", _config.DisableNetworkInterface(sfp));
        } else if (!Step("SetNetworkConfiguration", _config.SetNetworkConfiguration(sfp, address, mask, gateway))) {
            return false;
        }
    }
    return true;
}

// The SDK tells whether an SFP is up only to classes built on its network processor.
class NetworkConfig : public CNTV2Config2110 {
public:
    using CNTV2Config2110::CNTV2Config2110;
    using CNTV2MBController::GetSFPActive;
};

// The network as a board has it.
struct BoardNetwork {
    NTV2ReferenceSource reference = NTV2_REFERENCE_SFP1_PTP;
    uint8_t ptpDomain = 0;
    GrandMasterId grandMaster{};
    bool setup4k = false;
    bool audioCombine = false;
    std::array<Sfp2110Settings, kSfps> sfps;
};

// Gives the whole state or none. The first getter that fails ends the reading, because PutBack
// writes all of it and must not write defaults for what was never read.
std::optional<BoardNetwork> ReadNetwork(CNTV2Card& _card) {
    NetworkConfig config(_card);
    BoardNetwork found;
    uint8_t grandMaster[std::tuple_size_v<GrandMasterId>]{};
    bool known = _card.GetReference(found.reference) && config.GetPTPDomain(found.ptpDomain) &&
                 config.GetPTPPreferredGrandMasterId(grandMaster) && config.Get4KModeEnable(found.setup4k) &&
                 config.GetAudioCombineEnable(found.audioCombine);
    std::ranges::copy(grandMaster, found.grandMaster.begin());
    for (size_t index = 0; index < kSfps && known; ++index) {
        Sfp2110Settings& sfp = found.sfps[index];
        const auto number = static_cast<eSFP>(index);
        known = config.GetNetworkConfiguration(number, sfp.ipAddress, sfp.subnetMask, sfp.gateWay);
        sfp.enable = config.GetSFPActive(number);
    }
    return known ? std::optional(found) : std::nullopt;
}

bool IsSameInterface(const Sfp2110Settings& _found, const Sfp2110Settings& _wanted) {
    // Addresses count only when both are up. Two interfaces that are down are the same, whatever
    // addresses they still have.
    if (!_wanted.enable || !_found.enable) return _found.enable == _wanted.enable;
    return std::tie(_found.ipAddress, _found.subnetMask, _found.gateWay) ==
           std::tie(_wanted.ipAddress, _wanted.subnetMask, _wanted.gateWay);
}

// Of each part that the document wants otherwise. An SFP that it does not list it leaves as it is.
void WarnOfOtherNetwork(const BoardNetwork& _found, const Net2110Settings& _wanted) {
    const auto sfp = [&](eSFP _sfp) {
        return _sfp >= _wanted.sfps.size() || IsSameInterface(_found.sfps[_sfp], _wanted.sfps[_sfp]);
    };
    // The domain is narrowed as in SetPtp, which writes only 8 bits of it: a wanted 261 goes to
    // the board as 5 and has to match a found 5.
    const std::pair<bool, const char*> parts[] = {
        {_found.reference == NTV2_REFERENCE_SFP1_PTP, "the reference"},
        {_found.ptpDomain == static_cast<uint8_t>(_wanted.ptpDomain), "the PTP domain"},
        {_found.grandMaster == _wanted.ptpPreferredGMID, "the preferred grand master"},
        {_found.setup4k == _wanted.setup4k, "the 4K mode"},
        {_found.audioCombine == _wanted.audioCombine, "the audio combiner"},
        {sfp(SFP_1), "SFP 1"},
        {sfp(SFP_2), "SFP 2"},
    };
    for (const auto& [same, part] : parts) {
        if (!same) KX_LOG(kLogWarning, L"SetupBoard2110() - %hs stays as the channels that run have it", part);
    }
}

bool PutBack(CNTV2Card& _card, const BoardNetwork& _found) {
    CNTV2Config2110 config(_card);
    bool done = _card.SetReference(_found.reference);
    // The call stands before "&& done" so that it runs even after an earlier one failed. The other
    // way round, the first failure would leave the rest of the network changed.
    done = config.SetPTPDomain(_found.ptpDomain) && done;
    done = config.SetPTPPreferredGrandMasterId(_found.grandMaster.data()) && done;
    done = config.Set4KModeEnable(_found.setup4k) && done;
    done = config.SetAudioCombineEnable(_found.audioCombine) && done;
    for (size_t index = 0; index < kSfps; ++index) {
        const auto sfp = static_cast<eSFP>(index);
        const auto& [address, mask, gateway, enable] = _found.sfps[index];
        done = (enable ? config.SetNetworkConfiguration(sfp, address, mask, gateway)
                       : config.DisableNetworkInterface(sfp)) &&
               done;
    }
    return done;
}

// The interfaces are the board's, and channels that run rely on them: only the first to start sets them up.
bool TakeNetwork(const IpStart& _start, CNTV2Config2110& _config, const Net2110Settings& _network) {
    CNTV2Card& card = _start.board.card;
    bool done = true;
    const bool first = SharedSetting::UnlessReliedOn(_start.board, BoardSetting::Network, [&] {
        _start.changes.Share(_start.board, BoardSetting::Network);
        const std::optional<BoardNetwork> found = ReadNetwork(card);
        // What could not be given back is not changed.
        if (!found) {
            done = Step("ReadNetwork", false);
            return;
        }
        // Comes before the first write, so that a setup that breaks off halfway can be undone as
        // well. The state is captured by value, since the local one ends with this block.
        _start.changes.OnUndo([found = *found](CNTV2Card& _card) { return PutBack(_card, found); });
        done = SetUpNetwork(card, _config, _network);
    });
    if (first) return done;
    _start.changes.Share(_start.board, BoardSetting::Network);
    // If the state cannot be read, there is nothing to compare. The start goes on all the same,
    // since it changes nothing of the network.
    if (const std::optional<BoardNetwork> found = ReadNetwork(card)) WarnOfOtherNetwork(*found, _network);
    return true;
}

// The entry's own format goes before that of the start, and 1080i 59.94 is used when neither is
// known. A 4K format becomes that of one stream: NTV2_FORMAT_4x1920x1080p_2500 gives
// NTV2_FORMAT_1080p_2500. One without a row in kStreamFormats gives NTV2_FORMAT_UNKNOWN.
NTV2VideoFormat StreamFormat(const Stream2110& _entry, NTV2VideoFormat _ofStart) {
    const NTV2VideoFormat format = _entry.videoFormat != NTV2_FORMAT_UNKNOWN ? _entry.videoFormat : _ofStart;
    if (format == NTV2_FORMAT_UNKNOWN) return NTV2_FORMAT_1080i_5994;
    if (!NTV2_IS_4K_VIDEO_FORMAT(format)) return format;
    for (const auto& [whole, quarter] : kStreamFormats) {
        if (whole == format) return quarter;
    }
    return NTV2_FORMAT_UNKNOWN;
}

bool IsVideo(const Stream2110& _entry) {
    // Rests on the order of NTV2Stream: video, then audio, then ancillary streams.
    return _entry.stream < NTV2_AUDIO1_STREAM;
}

bool IsAudio(const Stream2110& _entry) {
    return !IsVideo(_entry) && _entry.stream < NTV2_ANC1_STREAM;
}

// The channel's video, audio and ancillary entries; for a 4K picture the video entries of all four channels.
std::vector<Stream2110> EntriesOf(const Settings2110& _settings, NTV2Channel _channel, NTV2VideoFormat _format) {
    std::vector<Stream2110> entries;
    const auto add = [&](const std::optional<Streams2110>& _section, int _stream) {
        if (!_section) return;
        // An entry is found by its stream, not by its place in the section. Where two name the
        // same stream, the first counts.
        const auto found = std::ranges::find(*_section, static_cast<NTV2Stream>(_stream), &Stream2110::stream);
        if (found != _section->end()) entries.push_back(*found);
    };
    // The format is that of the start, not of the document. A 4K picture takes all video entries
    // only if there are exactly four; with three, just the channel's own is set up.
    const bool allFour = NTV2_IS_4K_VIDEO_FORMAT(_format) && _settings.video && _settings.video->size() == kStreamsOf4K;
    for (int channel = 0; channel < kStreamsOf4K; ++channel) {
        if (allFour || channel == _channel) add(_settings.video, NTV2_VIDEO1_STREAM + channel);
    }
    add(_settings.audio, NTV2_AUDIO1_STREAM + int{_channel});
    add(_settings.anc, NTV2_ANC1_STREAM + int{_channel});
    return entries;
}

// A text that is no address still has to be matched: that way nothing is received, and not everything.
bool NamesAnAddress(const std::string& _address) {
    IN_ADDR number{};
    return !_address.empty() && (inet_pton(AF_INET, _address.c_str(), &number) != 1 || number.s_addr != 0);
}

uint32_t MatchMask(const rx_2110Config& _record) {
    const std::pair<bool, uint32_t> bits[] = {
        {_record.vlan != 0, RX_MATCH_2110_VLAN},
        {NamesAnAddress(_record.sourceIP), RX_MATCH_2110_SOURCE_IP},
        {NamesAnAddress(_record.destIP), RX_MATCH_2110_DEST_IP},
        {_record.sourcePort != 0, RX_MATCH_2110_SOURCE_PORT},
        {_record.destPort != 0, RX_MATCH_2110_DEST_PORT},
        {_record.payloadType != 0, RX_MATCH_2110_PAYLOAD},
        {_record.ssrc != 0, RX_MATCH_2110_SSRC},
    };
    uint32_t mask = 0;
    for (const auto& [given, bit] : bits) mask |= given ? bit : 0;
    return mask;
}

// A receiver is its channel's own, but one that a failed start set up would go on taking in its stream.
bool RememberReceiver(BoardChanges& _changes, CNTV2Config2110& _config, eSFP _sfp, NTV2Stream _stream) {
    if (_sfp == SFP_INVALID) return true;  // the board refuses to set it up
    rx_2110Config former;
    bool enabled = false;
    if (!Step("GetRxStreamConfiguration", _config.GetRxStreamConfiguration(_sfp, _stream, former)) ||
        !Step("GetRxStreamEnable", _config.GetRxStreamEnable(_sfp, _stream, enabled))) {
        return false;
    }
    // The config in SetUp is a local that an undo can outlive. So this one copies the values it
    // needs and builds a config of its own from the card it is given.
    _changes.OnUndo([=](CNTV2Card& _card) {
        CNTV2Config2110 config(_card);
        return config.SetRxStreamConfiguration(_sfp, _stream, former) &&
               config.SetRxStreamEnable(_sfp, _stream, enabled);
    });
    return true;
}

bool Receive(BoardChanges& _changes, CNTV2Config2110& _config, const Stream2110& _entry, NTV2VideoFormat _format,
             int& _audioChannels) {
    // One SFP is chosen for the receiver. If both paths are enabled, SFP 1 is taken and the other
    // path is not used.
    const eSFP sfp = _entry.paths[SFP_1].enable ? SFP_1 : _entry.paths[SFP_2].enable ? SFP_2 : SFP_INVALID;
    if (!RememberReceiver(_changes, _config, sfp, _entry.stream)) return false;
    // Keeps SFP_INVALID from becoming an index.
    const Path2110& path = _entry.paths[sfp == SFP_1 ? SFP_1 : SFP_2];
    rx_2110Config record;
    record.sourceIP = path.sourceAddress;
    record.destIP = path.destinationAddress;
    record.sourcePort = path.sourcePort;
    record.destPort = path.destinationPort;
    record.ssrc = _entry.ssrc;
    record.vlan = static_cast<uint16_t>(_entry.vlan);
    record.payloadType = static_cast<uint16_t>(_entry.payloadType);
    record.rxMatch = MatchMask(record);
    if (IsVideo(_entry)) record.videoFormat = StreamFormat(_entry, _format);
    if (IsAudio(_entry)) {
        // The document's count goes before the start's, and 16 is used when both are 0. With 8
        // from the start and 0 in the document it stays 8.
        if (_entry.audioChannels != 0) _audioChannels = static_cast<int>(_entry.audioChannels);
        if (_audioChannels < 1) _audioChannels = kAudioChannels;
        record.numAudioChannels = _audioChannels;
        record.audioPktInterval = _entry.audioPacketInterval;
    }
    return Step("SetRxStreamConfiguration", _config.SetRxStreamConfiguration(sfp, _entry.stream, record)) &&
           Step("SetRxStreamEnable", _config.SetRxStreamEnable(sfp, _entry.stream, _entry.enable));
}

// The board sends nothing of a picture that is not in its stream's format.
void WarnOfOtherFormat(const Stream2110& _entry, NTV2VideoFormat _ofStream, NTV2VideoFormat _ofStart) {
    // An empty entry has no format, so this is what the start's format alone would give. A 1080p
    // 25 stream under a 4x1920x1080p 25 start passes without a warning, since both sides come to
    // 1080p 25.
    if (_ofStream == StreamFormat(Stream2110{}, _ofStart)) return;
    KX_LOG(kLogWarning, L"SetupBoard2110() - video stream %d is set up for %ws, but the channel plays %ws",
           _entry.stream + 1, std::wstring(NTV2Format2Str(_entry.videoFormat)).c_str(),
           std::wstring(NTV2Format2Str(_ofStart)).c_str());
}

// A sender is its channel's own, but one that a failed start set up would go on sending what the ring holds.
bool RememberSender(BoardChanges& _changes, CNTV2Config2110& _config, NTV2Stream _stream) {
    tx_2110Config former;
    bool sfp1 = false;
    bool sfp2 = false;
    if (!Step("GetTxStreamConfiguration", _config.GetTxStreamConfiguration(_stream, former)) ||
        !Step("GetTxStreamEnable", _config.GetTxStreamEnable(_stream, sfp1, sfp2))) {
        return false;
    }
    _changes.OnUndo([=](CNTV2Card& _card) {
        CNTV2Config2110 config(_card);
        return config.SetTxStreamConfiguration(_stream, former) && config.SetTxStreamEnable(_stream, sfp1, sfp2);
    });
    return true;
}

bool Transmit(BoardChanges& _changes, CNTV2Config2110& _config, const Stream2110& _entry, NTV2VideoFormat _format) {
    if (!RememberSender(_changes, _config, _entry.stream)) return false;
    tx_2110Config record;
    // Both paths go into the one record, enabled or not. SetTxStreamEnable below decides which of
    // them send.
    for (const eSFP sfp : {SFP_1, SFP_2}) {
        record.remoteIP[sfp] = _entry.paths[sfp].destinationAddress;
        record.remotePort[sfp] = _entry.paths[sfp].destinationPort;
        record.localPort[sfp] = _entry.paths[sfp].sourcePort;
    }
    record.payloadType = static_cast<uint16_t>(_entry.payloadType);
    record.ssrc = _entry.ssrc;
    record.ttl = static_cast<uint8_t>(_entry.ttl);
    if (IsVideo(_entry)) {
        record.videoFormat = StreamFormat(_entry, _format);
        WarnOfOtherFormat(_entry, record.videoFormat, _format);
    }
    if (IsAudio(_entry)) {
        record.channel = _entry.audioDesignator;
        record.numAudioChannels = kAudioChannels;
        record.firstAudioChannel = static_cast<uint8_t>(_entry.firstAudioChannel);
        record.audioPktInterval = _entry.audioPacketInterval;
    }
    // The configuration comes before the enabling; otherwise the sender could start with its
    // former addresses and format.
    if (!Step("SetTxStreamConfiguration", _config.SetTxStreamConfiguration(_entry.stream, record))) return false;
    return !_entry.enable ||
           Step("SetTxStreamEnable",
                _config.SetTxStreamEnable(_entry.stream, _entry.paths[SFP_1].enable, _entry.paths[SFP_2].enable));
}

template <class SetUpStream>
HRESULT SetUp(const IpStart& _start, const Settings2110& _settings, NTV2VideoFormat _format, SetUpStream _setUpStream) {
    CNTV2Config2110 config(_start.board.card);
    // A document without a network section counts as one with the defaults: domain 0, both modes
    // off and no SFP listed. SUCCEEDED() is true for S_FALSE, so a caller that wants to notice it
    // has to compare with S_OK.
    if (!TakeNetwork(_start, config, _settings.network.value_or(Net2110Settings()))) return S_FALSE;
    for (const Stream2110& entry : EntriesOf(_settings, _start.board.Channel(), _format)) {
        if (!_setUpStream(config, entry)) return S_FALSE;
    }
    return S_OK;
}

}  // namespace

HRESULT SetupReceive2110(const IpStart& _start, const Settings2110& _settings, NTV2VideoFormat _format,
                         int& _audioChannels) {
    // The count is captured by reference, so what Receive settles on reaches the caller. It stays
    // as it was when the channel has no audio entry or the setup ends before it.
    return SetUp(_start, _settings, _format, [&](CNTV2Config2110& _config, const Stream2110& _entry) {
        return Receive(_start.changes, _config, _entry, _format, _audioChannels);
    });
}

HRESULT SetupTransmit2110(const IpStart& _start, const Settings2110& _settings, NTV2VideoFormat _format) {
    return SetUp(_start, _settings, _format, [&](CNTV2Config2110& _config, const Stream2110& _entry) {
        return Transmit(_start.changes, _config, _entry, _format);
    });
}

}  // namespace kx
