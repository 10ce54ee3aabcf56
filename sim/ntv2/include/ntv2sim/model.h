// The models of board that can be simulated, with their real capabilities. Any thread may call these.
// This is the simulator's own interface: the module sees a model only through the NTV2Device functions.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "ntv2enums.h"

namespace ntv2sim {

struct Model {
    NTV2DeviceID id = DEVICE_ID_NOTFOUND;
    std::string name = "(Not Found)";
    std::string retailName = "AJA Device";

    ULWord memoryBytes = 0;
    UWord videoChannels = 0;
    UWord frameStores = 0;
    UWord sdiInputs = 0;
    UWord sdiOutputs = 0;
    UWord hdmiInputs = 0;
    UWord hdmiOutputs = 0;
    UWord hdmiVersion = 0;
    UWord analogInputs = 0;
    UWord analogOutputs = 0;
    UWord audioSystems = 0;
    UWord audioChannels = 0;
    UWord converters = 0;
    UWord mixers = 0;
    UWord ltcOutputs = 0;

    bool multiFormat = false;
    bool bidirectionalSdi = false;
    bool sdiRelays = false;
    bool levelConversion = false;
    bool rgbLevelAConversion = false;
    bool sdi12G = false;
    bool routing12G = false;
    bool video4K = false;
    bool video8K = false;
    bool multiplexers = false;
    bool audio96K = false;
    bool stackedAudio = false;  // its audio systems' buffers are fixed at 4 MB
    bool customAnc = false;
    bool frameStore1Plays = false;
    bool smpte2110 = false;

    std::set<NTV2VideoFormat> videoFormats{};
    std::set<NTV2FrameBufferFormat> pixelFormats{};
    std::set<NTV2WidgetID> widgets{};
};

// The model as it stands now, with any override. An unknown identifier gives a model that has nothing.
AJAExport std::shared_ptr<const Model> ModelOf(NTV2DeviceID _id);

// While it lives, its model stands in for the one with the same identifier. The interface asks for capabilities by
// identifier, so this holds for every such board in the process. Of several overrides the newest counts.
class AJAExport ModelOverride {
public:
    explicit ModelOverride(Model _model);
    ~ModelOverride();
    ModelOverride(const ModelOverride&) = delete;
    ModelOverride& operator=(const ModelOverride&) = delete;

private:
    std::shared_ptr<const Model> m_model;
};

}  // namespace ntv2sim
