#include "aja/ip_setup.h"

#include <algorithm>

#include "aja/format_maps.h"
#include "log/log.h"

#include <ws2tcpip.h>

namespace kx {
namespace {

constexpr int kStreamsOf4K = 4;
constexpr int kAudioChannels = 16;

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

void SetPtp(CNTV2Config2110& _config, const Net2110Settings& _network, bool _evenZeros) {
    if (_evenZeros || _network.ptpDomain != 0) {
        Step("SetPTPDomain", _config.SetPTPDomain(static_cast<uint8_t>(_network.ptpDomain)));
    }
    if (_evenZeros || _network.ptpPreferredGMID != GrandMasterId{}) {
        Step("SetPTPPreferredGrandMasterId", _config.SetPTPPreferredGrandMasterId(_network.ptpPreferredGMID.data()));
    }
}

bool SetUpNetwork(CNTV2Card& _card, CNTV2Config2110& _config, const Net2110Settings& _network) {
    Step("SetReference", _card.SetReference(NTV2_REFERENCE_SFP1_PTP));
    SetPtp(_config, _network, false);
    Step("Set4KModeEnable", _config.Set4KModeEnable(_network.setup4k));
    Step("SetAudioCombineEnable", _config.SetAudioCombineEnable(_network.audioCombine));
    SetPtp(_config, _network, true);

    for (size_t index = 0; index < _network.sfps.size(); ++index) {
        const auto sfp = static_cast<eSFP>(index);
        const auto& [address, mask, gateway, enable] = _network.sfps[index];
        if (!enable) {
            Step("DisableNetworkInterface", _config.DisableNetworkInterface(sfp));
        } else if (!Step("SetNetworkConfiguration", _config.SetNetworkConfiguration(sfp, address, mask, gateway))) {
            return false;
        }
    }
    return true;
}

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
        const auto found = std::ranges::find(*_section, static_cast<NTV2Stream>(_stream), &Stream2110::stream);
        if (found != _section->end()) entries.push_back(*found);
    };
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

bool Receive(CNTV2Config2110& _config, const Stream2110& _entry, NTV2VideoFormat _format, int& _audioChannels) {
    const eSFP sfp = _entry.paths[SFP_1].enable ? SFP_1 : _entry.paths[SFP_2].enable ? SFP_2 : SFP_INVALID;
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
    if (_ofStream == StreamFormat(Stream2110{}, _ofStart)) return;
    KX_LOG(kLogWarning, L"SetupBoard2110() - video stream %d is set up for %ws, but the channel plays %ws",
           _entry.stream + 1, std::wstring(NTV2Format2Str(_entry.videoFormat)).c_str(),
           std::wstring(NTV2Format2Str(_ofStart)).c_str());
}

bool Transmit(CNTV2Config2110& _config, const Stream2110& _entry, NTV2VideoFormat _format) {
    tx_2110Config record;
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
    if (!Step("SetTxStreamConfiguration", _config.SetTxStreamConfiguration(_entry.stream, record))) return false;
    return !_entry.enable ||
           Step("SetTxStreamEnable",
                _config.SetTxStreamEnable(_entry.stream, _entry.paths[SFP_1].enable, _entry.paths[SFP_2].enable));
}

template <class SetUpStream>
HRESULT SetUp(CNTV2Card& _card, const Settings2110& _settings, NTV2Channel _channel, NTV2VideoFormat _format,
              SetUpStream _setUpStream) {
    CNTV2Config2110 config(_card);
    if (!SetUpNetwork(_card, config, _settings.network.value_or(Net2110Settings()))) return S_FALSE;
    for (const Stream2110& entry : EntriesOf(_settings, _channel, _format)) {
        if (!_setUpStream(config, entry)) return S_FALSE;
    }
    return S_OK;
}

}  // namespace

HRESULT SetupReceive2110(CNTV2Card& _card, const Settings2110& _settings, NTV2Channel _channel, NTV2VideoFormat _format,
                         int& _audioChannels) {
    return SetUp(_card, _settings, _channel, _format, [&](CNTV2Config2110& _config, const Stream2110& _entry) {
        return Receive(_config, _entry, _format, _audioChannels);
    });
}

HRESULT SetupTransmit2110(CNTV2Card& _card, const Settings2110& _settings, NTV2Channel _channel,
                          NTV2VideoFormat _format) {
    return SetUp(_card, _settings, _channel, _format, [&](CNTV2Config2110& _config, const Stream2110& _entry) {
        return Transmit(_config, _entry, _format);
    });
}

}  // namespace kx
