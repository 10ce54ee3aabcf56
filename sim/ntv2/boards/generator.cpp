#include "boards/generator.h"

#include "boards/timing.h"

#include <stdexcept>

#include "ntv2utils.h"

namespace ntv2sim {

Frame Generator::FrameAt(uint32_t _number) const {
    Frame frame;
    frame.format = format;
    frame.picture = Picture::Pattern(format, rgb, _number);
    frame.audio.channels = audioChannels;
    frame.audio.rate = audioRate;

    const uint64_t first = SamplesBeforeFrame(format, audioRate, _number);
    const int count = SamplesInFrame(format, audioRate, _number);
    frame.audio.samples.resize(static_cast<size_t>(count) * audioChannels);
    int32_t* sample = frame.audio.samples.data();
    for (int i = 0; i < count; ++i) {
        for (int channel = 0; channel < audioChannels; ++channel) {
            *sample++ = Sample(first + i, channel);
        }
    }
    if (edit) edit(_number, frame);
    return frame;
}

RunningGenerator::RunningGenerator(Generator _generator, Time _now, std::optional<Link> _link)
    : m_generator(std::move(_generator)), m_link(_link) {
    const Raster& raster = RasterOf(m_generator.format);
    if (raster.width == 0 || (m_link && raster.doublings == 0)) {
        throw std::invalid_argument("a generator cannot send this format");
    }
    m_firstPeriod = _now / Period();
}

const Frame& RunningGenerator::At(Time _now) {
    const auto number = static_cast<uint32_t>(_now / Period() - m_firstPeriod);
    if (m_number != number) {
        m_frame = m_generator.FrameAt(number);
        m_number = number;
        if (m_link) {
            m_frame.format = GetQuarterSizedVideoFormat(m_frame.format);
            m_frame.picture = m_frame.picture.Part(m_link->division, m_link->index);
        }
    }
    return m_frame;
}

// As AJA's SDK makes identifiers (SetVPIDFromSpec), a square is a 1080-line picture of its own, and only
// two-sample interleave has the quad-link 2160-line standard, which the SDK reads back (CNTV2VPID::GetVideoFormat) as
// the whole picture under the name of its squares.
NTV2VideoFormat RunningGenerator::PayloadId() const {
    if (!m_generator.payloadId) return NTV2_FORMAT_UNKNOWN;
    if (!m_link) return Spelled(m_generator.format, false);
    const NTV2VideoFormat quarter = GetQuarterSizedVideoFormat(m_generator.format);
    return m_link->division == Division::Interleave ? QuadLinkPayloadId(quarter) : SquarePayloadId(quarter);
}

}  // namespace ntv2sim
