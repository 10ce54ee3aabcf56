/*
 * Walks the boards that the SDK finds, in index order, and makes one entry for each usable
 * channel, with an open card of its own. The channels come from the IP settings in the property
 * tree when a KONA IP 2110 has valid ones, and otherwise from the connector counts of the model.
 * Each entry then gets a display name, and it joins the list only if no earlier entry has that
 * name.
 */
#include "aja/board_list.h"

#include <algorithm>

#include "aja/ip_document.h"
#include "base/format.h"
#include "base/text.h"
#include "log/log.h"

#include <ntv2devicefeatures.h>
#include <ntv2devicescanner.h>
#include <ntv2utils.h>

namespace kx {
namespace {

// Lists the first channels of the model, up to the lesser of its video channels and its connectors
// in this direction: 8 video channels with 4 outputs give channel indexes 0 to 3 for playout. HDMI
// inputs count as connectors for capture.
std::vector<NTV2Channel> ChannelsOfModel(NTV2DeviceID _model, Direction _direction) {
    const ULWord videoChannels = NTV2DeviceGetNumVideoChannels(_model);
    ULWord connectors = NTV2DeviceGetNumVideoOutputs(_model);
    if (_direction == Direction::Capture) {
        connectors = NTV2DeviceGetNumVideoInputs(_model) + NTV2DeviceGetNumHDMIVideoInputs(_model);
        KX_ASSERT_TEXT(videoChannels == connectors, "nChannels == (nSdiInputs + nHdmiInputs)");
    }
    std::vector<NTV2Channel> channels;
    for (ULWord index = 0; index < std::min(videoChannels, connectors); ++index) {
        channels.push_back(GetNTV2ChannelForIndex(index));
    }
    return channels;
}

// Only a document with this direction's video section configures a board.
std::optional<Settings2110> IpSettingsOf(XMLParse::XMLNodeImpl& _root, Direction _direction) {
    // Without the property there are no IP settings, and ListBoard falls back to the channels of
    // the model.
    const auto value = _root.GetAttribute<std::wstring>(kIpConfigProperty);
    if (value.empty()) return std::nullopt;
    IpDocument document = Json2110_LoadConfig(value, _root, _direction);
    if (document.settings.video) return std::move(document.settings);
    if (document.outcome == IpDocument::Outcome::Read) {
        KX_LOG(kLogError, L"aja.ip_config has no video section, so the board is not configured");
    } else {
        KX_LOG(kLogError, _direction == Direction::Capture ? L"j2110.is_null()" : L"JSON file is incorrect");
    }
    return std::nullopt;
}

// Keeps the order of the document and lists a channel once, however many of its entries name the
// same stream. The distance from the first video stream is the channel index, so two streams after
// it gives index 2.
std::vector<NTV2Channel> EnabledChannels(const Streams2110& _video) {
    std::vector<NTV2Channel> channels;
    for (const Stream2110& entry : _video) {
        if (!entry.enable || entry.stream == NTV2_STREAM_INVALID) continue;
        const NTV2Channel channel = GetNTV2ChannelForIndex(entry.stream - NTV2_VIDEO1_STREAM);
        if (std::ranges::count(channels, channel) == 0) channels.push_back(channel);
    }
    return channels;
}

std::wstring DeviceName(const XMLParse::XMLNodeImpl& _root, const ListedChannel& _channel) {
    std::wstring plain = L"AJA " + _channel.name.boardIdentifier;
    // The channel number is shown from one and only where the board lists several channels, so
    // index 0 becomes "Ch 1".
    if (_channel.boardChannels.size() > 1) plain += Format(L" Ch %d", _channel.name.channel + 1);
    KX_LOG(kLogTrace, L"%d->'%ws'", _channel.name.boardIndex, plain.c_str());

    std::wstring name = plain;
    // Tries the plain name, then "(2)", "(3)" and so on until no child of the tree has it. Each
    // try starts from the plain name, so suffixes do not pile up.
    for (int counter = 2; _root.FindChildByAttribute(L"name", name, false); ++counter) {
        name = Format(L"%ws (%d)", plain, counter);
    }
    return name;
}

void ListBoard(XMLParse::XMLNodeImpl& _root, Direction _direction, ULWord _index, std::vector<ListedChannel>& _list) {
    NTV2DeviceInfo info;
    if (!KX_ASSERT(CNTV2DeviceScanner::GetDeviceInfo(_index, info))) return;

    const auto ipSettings = info.deviceID == DEVICE_ID_KONAIP_2110 ? IpSettingsOf(_root, _direction) : std::nullopt;
    // Settings whose streams are all disabled give an empty list, and the board then has no
    // entries: the model's channels are not used instead.
    const auto channels = ipSettings ? EnabledChannels(*ipSettings->video) : ChannelsOfModel(info.deviceID, _direction);
    for (const NTV2Channel channel : channels) {
        ListedChannel listed{
            .name = {.boardIdentifier = Widen(info.deviceIdentifier), .boardIndex = _index, .channel = channel},
            .deviceId = info.deviceID,
            .boardChannels = channels,
            .card = std::make_unique<CNTV2Card>(),
            .ipSettings = ipSettings};
        // Gives up the rest of this board, while entries already added for it stay.
        if (!CNTV2DeviceScanner::GetDeviceAtIndex(_index, *listed.card) || !listed.card->IsDeviceReady(false)) {
            KX_LOG(kLogTrace, L"DEVICE IS NOT READY");
            return;
        }
        // The copy outlives the move of the entry below, and the log still needs it.
        const std::wstring name = listed.name.deviceName = DeviceName(_root, listed);
        const auto hasName = [&](const ListedChannel& _other) {
            return EqualsInUserLocale(_other.name.deviceName, name);
        };
        // DeviceName looks only in the property tree, so a clash within this list is caught here,
        // and the earlier entry stays.
        if (std::ranges::none_of(_list, hasName)) _list.push_back(std::move(listed));
        KX_LOG(kLogTrace, L"BoardName: %s  added to MapDevice sucessfully", name.c_str());
    }
}

}  // namespace

std::vector<ListedChannel> ListChannels(XMLParse::XMLNodeImpl& _root, Direction _direction) {
    // Making a scanner is what refreshes the SDK's list of boards.
    const CNTV2DeviceScanner scanner;
    const auto boards = static_cast<ULWord>(CNTV2DeviceScanner::GetNumDevices());
    if (_direction == Direction::Capture) KX_LOG(kLogTrace, L"GetNumDevices() = %d", boards);
    if (boards == 0) KX_LOG(kLogTrace, L"BOARDS NOT FOUND");

    std::vector<ListedChannel> list;
    for (ULWord index = 0; index < boards; ++index) ListBoard(_root, _direction, index, list);
    return list;
}

}  // namespace kx
