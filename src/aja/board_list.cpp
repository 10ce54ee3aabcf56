#include "aja/board_list.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "log/log.h"

#include <ntv2devicefeatures.h>
#include <ntv2devicescanner.h>
#include <ntv2utils.h>

namespace kx {
namespace {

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

std::wstring DeviceName(const XMLParse::XMLNodeImpl& _root, const ListedChannel& _channel) {
    std::wstring plain = L"AJA " + _channel.name.boardIdentifier;
    if (_channel.boardChannels.size() > 1) plain += Format(L" Ch %d", _channel.name.channel + 1);
    KX_LOG(kLogTrace, L"%d->'%ws'", _channel.name.boardIndex, plain.c_str());

    std::wstring name = plain;
    for (int counter = 2; _root.FindChildByAttribute(L"name", name, false); ++counter) {
        name = Format(L"%ws (%d)", plain, counter);
    }
    return name;
}

void ListBoard(XMLParse::XMLNodeImpl& _root, Direction _direction, ULWord _index, std::vector<ListedChannel>& _list) {
    NTV2DeviceInfo info;
    if (!KX_ASSERT(CNTV2DeviceScanner::GetDeviceInfo(_index, info))) return;

    const std::vector<NTV2Channel> channels = ChannelsOfModel(info.deviceID, _direction);
    for (const NTV2Channel channel : channels) {
        ListedChannel listed{
            .name = {.boardIdentifier = Widen(info.deviceIdentifier), .boardIndex = _index, .channel = channel},
            .deviceId = info.deviceID,
            .boardChannels = channels,
            .card = std::make_unique<CNTV2Card>()};
        if (!CNTV2DeviceScanner::GetDeviceAtIndex(_index, *listed.card) || !listed.card->IsDeviceReady(false)) {
            KX_LOG(kLogTrace, L"DEVICE IS NOT READY");
            return;
        }
        const std::wstring name = listed.name.deviceName = DeviceName(_root, listed);
        const auto hasName = [&](const ListedChannel& _other) {
            return EqualsInUserLocale(_other.name.deviceName, name);
        };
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
