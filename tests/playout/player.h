// A playout object on simulated boards whose clock stands still, and the frames to give it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "playout/renderer_object.h"
#include "support/private_registry.h"
#include "support/sim_runtime.h"

#include <ntv2sim/rig.h>

namespace kx::test {

using ntv2sim::Sdi;
using Settings = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
using Bytes = std::vector<uint8_t>;

class Player {
public:
    // `_store` is the frame store behind the device, where that is not the one with its index.
    explicit Player(ntv2sim::Rig& _rig, int _device = 0, const Settings& _settings = {}, int _store = -1);

    CComObject<CCoKXRendererAJA2>* operator->() const { return m_object.Get(); }
    void Set(const wchar_t* _name, const wchar_t* _value) const;
    std::wstring Get(const wchar_t* _name) const;
    bool IsBusy(int _device) const;

    HRESULT Put(const Frame& _frame) const { return m_object->ReceiverFramePut(_frame.Get(), 0, nullptr); }
    // Puts the frame and waits until the board has it.
    void Send(const Frame& _frame) const;
    // The same, and lets a frame's time pass. The frame before it is then on air.
    void Play(const Frame& _frame) const;
    // Plays it until it is on air itself.
    void Show(const Frame& _frame) const;

private:
    ntv2sim::Rig& m_rig;
    const NTV2Channel m_store;
    const CComPtr<CComObject<CCoKXRendererAJA2>> m_object = MakeObject<CCoKXRendererAJA2>();
};

// A board whose name no other test has.
class Studio {
public:
    explicit Studio(NTV2DeviceID _model = DEVICE_ID_CORVID88);
    // Expects that no board was misused and no frame is still held.
    ~Studio();

    // Noise that differs for every `_number`.
    Frame Picture(eMVideoFormat _format = eMVF_PAL, uint32_t _fourCC = 0, uint32_t _number = 1) const;
    // ARGB in one colour: blue, green, red, alpha.
    Frame Filled(eMVideoFormat _format, std::array<uint8_t, 4> _colour) const;

    // What is on the output now; an empty frame when it has no signal.
    ntv2sim::Frame On(ntv2sim::Connector _output);
    bool Shows(ntv2sim::Connector _output, const Frame& _frame);
    // Lets the last frame go on air, and gives the new ones that a recorder on the output has seen, without the board's
    // repeats and the output's own silent ones of a picture.
    std::vector<ntv2sim::Frame> Recorded(ntv2sim::Connector _output);

    PrivateRegistry registry;
    SimRuntime runtime;
    ntv2sim::Rig rig;
};

}  // namespace kx::test
