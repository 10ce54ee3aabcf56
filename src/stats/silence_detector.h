// Notices when audio drops to digital silence. It has no lock: its owner serialises every call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace kx {

class SilenceDetector {
public:
    // Takes the next block and answers whether it breaks off: whether it holds _runBytes zeros in a row, and these do
    // not continue a silence that the block before ended in.
    bool IsBreak(std::span<const uint8_t> _audio, size_t _runBytes) {
        const auto isZero = [](uint8_t _byte) { return _byte == 0; };
        if (m_inSilence) {
            m_inSilence = std::ranges::all_of(_audio, isZero);
            return false;
        }
        const auto lastRun = std::search_n(_audio.rbegin(), _audio.rend(), _runBytes, uint8_t{0});
        const bool found = lastRun != _audio.rend();
        m_inSilence = found && lastRun == _audio.rbegin();
        return found;
    }

private:
    bool m_inSilence = true;
};

}  // namespace kx
