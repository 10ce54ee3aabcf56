// A generator that is plugged in, and the frame that it is sending. Used under the rig's lock.
#pragma once

#include <optional>

#include "boards/timing.h"
#include "ntv2sim/frame.h"

namespace ntv2sim {

class RunningGenerator {
public:
    // With _square it sends only that quarter of its picture.
    RunningGenerator(Generator _generator, Time _now, std::optional<int> _square = std::nullopt);

    Time Period() const { return RasterOf(m_generator.format).period; }
    const Frame& At(Time _now);
    // What the payload identifier of its links names: with squares, the whole picture on each.
    NTV2VideoFormat PayloadId() const;

private:
    Generator m_generator;
    std::optional<int> m_square;
    int64_t m_firstPeriod = 0;
    std::optional<uint32_t> m_number;
    Frame m_frame;
};

}  // namespace ntv2sim
