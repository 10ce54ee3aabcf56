/*
 * Keeps the frames that hosts wrote in a map keyed by start address, and reads them back as
 * pictures. Write drops each stored frame that the new one touches, whole, even if only its end is
 * overlapped. Scan takes the nearest frame at or below the address and interprets its bytes by the
 * reading alone, not by the format stored with them.
 */
#include "boards/frame_memory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ntv2formatdescriptor.h"

namespace ntv2sim {

void FrameMemory::Write(uint64_t _address, WrittenFrame _frame) {
    const uint64_t end = _address + _frame.size;
    auto first = m_frames.lower_bound(_address);
    // A frame that starts lower may still reach past _address: one at 0 of 100 bytes is found this
    // way when writing at 60.
    if (first != m_frames.begin() && std::prev(first)->first + std::prev(first)->second.size > _address) --first;
    auto last = m_frames.lower_bound(end);
    m_frames.erase(first, last);
    m_frames.emplace(_address, std::move(_frame));
}

Picture FrameMemory::Scan(uint64_t _address, const Reading& _reading) const {
    auto found = m_frames.upper_bound(_address);
    if (found == m_frames.begin()) return {};
    WrittenFrame& frame = std::prev(found)->second;
    const uint64_t offset = _address - std::prev(found)->first;
    if (offset >= frame.size) return {};

    const NTV2FormatDescriptor layout(_reading.format, _reading.layout, _reading.vancMode);
    const size_t pictureAt = offset + size_t{layout.GetFirstActiveLine()} * layout.GetBytesPerRow();
    const size_t needed = offset + layout.GetTotalBytes();
    if (needed > frame.size) {
        // Beyond what was written the memory holds what no host wrote; zeros stand for it. Kept, so that the next
        // scan reads it at once.
        const std::shared_ptr<uint8_t[]> longer(new uint8_t[needed]());
        // A new buffer is needed because pictures from earlier scans may still share the old one.
        std::memcpy(longer.get(), frame.bytes.get(), frame.size);
        frame.bytes = longer;
        frame.size = needed;
    }
    // The second pointer shares ownership of the whole buffer but points at the first active line.
    return StoredPicture(_reading.format, _reading.layout, {frame.bytes, frame.bytes.get() + pictureAt});
}

}  // namespace ntv2sim
