// A generator that is plugged in, and the frame that it is sending. Used under the rig's lock.
#pragma once

#include <optional>

#include "boards/timing.h"
#include "ntv2sim/frame.h"

namespace ntv2sim {

// One of the four links that carry a picture.
struct Link {
    Division division = Division::Squares;
    int index = 0;
};

class RunningGenerator {
public:
    // With _link it sends only that quarter of its picture.
    RunningGenerator(Generator _generator, Time _now, std::optional<Link> _link = std::nullopt);

    Time Period() const { return RasterOf(m_generator.format).period; }
    const Frame& At(Time _now);
    // What the payload identifier of its link names, as the SDK reads it.
    NTV2VideoFormat PayloadId() const;

private:
    Generator m_generator;
    std::optional<Link> m_link;
    int64_t m_firstPeriod = 0;
    std::optional<uint32_t> m_number;
    Frame m_frame;
};

}  // namespace ntv2sim
