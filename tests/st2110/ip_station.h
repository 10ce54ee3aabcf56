// Two KONA IP 2110 boards on one network, and the document that the objects made from here on start from. With the
// example document, the first board plays on channel 1 and the second captures on channel 2.
#pragma once

#include "support/ip_example.h"
#include "support/loop.h"
#include "system/station.h"

namespace kx::test {

constexpr const wchar_t* kIpConfig = L"aja.ip_config";
constexpr const wchar_t* kIpConfigState = L"aja.ip_config.state";

// Changes the same keys in the first entry of a direction's three sections.
inline nlohmann::json WithStreams(nlohmann::json _document, const std::string& _direction,
                                  const nlohmann::json& _keys) {
    for (const char* kind : {"Video", "Audio", "Anc"}) _document[_direction + kind + "2110"][0].update(_keys);
    return _document;
}

struct IpStation : Station {
    explicit IpStation(const nlohmann::json& _document = IpExample())
        : Station(ntv2sim::Clock::Stepped, DEVICE_ID_KONAIP_2110, 2) {
        runtime.SetGlobal(kIpConfig, AsText(_document).c_str());
    }

    // Each is on the first channel that its board lists.
    Playout MakePlayout() const { return {module, {NTV2_CHANNEL1, out.board}}; }
    Capture MakeCapture() const { return {module, {NTV2_CHANNEL1, in.board}}; }

    Loop StartLoop(const Playout& _playout, const Capture& _capture, eMVideoFormat _format = eMVF_HD1080_50i) {
        return {rig, runtime, _playout, out, _capture, in, _capture.Format(_format)};
    }

    // What goes wrong with a dozen frames between two new objects.
    std::string FindingsOfLoop(eMVideoFormat _format = eMVF_HD1080_50i) {
        Loop loop = StartLoop(MakePlayout(), MakeCapture(), _format);
        loop.Run();
        return loop.Findings();
    }

    ntv2sim::ChannelId out{NTV2_CHANNEL1, 0};
    ntv2sim::ChannelId in{NTV2_CHANNEL2, 1};
};

}  // namespace kx::test
