/*
 * Chooses where in the board's memory a capture ring lies and has AutoCirculate make it there. A
 * picture that is joined from several frame stores, or is 4K over HDMI, looks up a fixed first
 * frame and takes that place if its bytes overlap no active ring. Otherwise the driver places the
 * ring by its frame count alone. The lookup, the check and the Init run under one setup lock.
 */
#include "capture/input_ring.h"

#include "aja/board_call.h"
#include "aja/setup_lock.h"

#include <ntv2devicefeatures.h>

namespace kx {
namespace {

constexpr ULWord kRingOptions = AUTOCIRCULATE_WITH_RP188 | AUTOCIRCULATE_WITH_ANC;

// Where the ring of a 4K or 8K picture begins, counted in its own frames.
struct FixedPlace {
    bool with12G;
    std::optional<NTV2Channel> channel;  // none for any other
    UWord firstFrame;
};

// The first match wins, so the rows that name a channel must stand before the row for the others:
// with 12G, channel 3 starts at 64 and channel 1 falls through to 0.
constexpr FixedPlace kFixedPlaces[] = {
    {true, NTV2_CHANNEL2, 7}, {true, NTV2_CHANNEL3, 64}, {true, NTV2_CHANNEL4, 71},
    {true, std::nullopt, 0},  {false, NTV2_CHANNEL1, 0}, {false, std::nullopt, 14},
};

struct ByteRange {
    uint64_t begin;
    uint64_t end;
};

std::optional<UWord> FixedFirstFrame(const BoardChannel& _board) {
    for (const FixedPlace& place : kFixedPlaces) {
        const bool isChannels = place.channel.value_or(_board.Channel()) == _board.Channel();
        if (isChannels && place.with12G == NTV2DeviceCanDo12gRouting(_board.model)) return place.firstFrame;
    }
    return std::nullopt;
}

// Channels number their frames in units of their own size, so rings can only be compared by address.
std::optional<ByteRange> BytesOf(CNTV2Card& _card, NTV2Channel _channel, UWord _firstFrame, ULWord _frames) {
    uint64_t address = 0;
    uint64_t length = 0;
    if (!_card.GetDeviceFrameInfo(_firstFrame, _channel, address, length)) return std::nullopt;
    return ByteRange{address, address + _frames * length};
}

// What the board does not tell counts as taken.
bool IsFree(const BoardChannel& _board, UWord _firstFrame, UWord _frames) {
    constexpr uint64_t kAudioSystemBytes = 8 << 20;
    const uint64_t videoMemory =
        NTV2DeviceGetActiveMemorySize(_board.model) - kAudioSystemBytes * NTV2DeviceGetNumAudioSystems(_board.model);
    const std::optional<ByteRange> wanted = BytesOf(_board.card, _board.Channel(), _firstFrame, _frames);
    // The end is exclusive, so a ring may reach exactly up to the audio buffers.
    if (!wanted || wanted->end > videoMemory) return false;

    // This covers the channel itself too, so its own old ring must be stopped first, as SetUpInput
    // does.
    for (const NTV2Channel other : ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(_board.model))) {
        AUTOCIRCULATE_STATUS status;
        if (!_board.card.AutoCirculateGetStatus(other, status)) return false;
        if (status.IsStopped()) continue;
        const std::optional<ByteRange> taken =
            BytesOf(_board.card, other, status.GetStartFrame(), status.GetFrameCount());
        // Rings that only touch do not collide: one that ends where the other begins passes both
        // tests.
        if (!taken || (taken->begin < wanted->end && wanted->begin < taken->end)) return false;
    }
    return true;
}

}  // namespace

void InitInputRing(const BoardChannel& _board, const InputPlan& _plan, NTV2AudioSystem _audioSystem,
                   const CSimpleThreadBase& _thread, BoardChanges& _changes) {
    CNTV2Card& card = _board.card;
    const NTV2Channel channel = _board.Channel();
    // Held until the return, so that no other holder can take the place between IsFree and the
    // Init.
    const RingSetupLock lock(_thread.StopEvent());
    const bool is4K = NTV2_IS_4K_VIDEO_FORMAT(_plan.format);
    const bool isJoined = _plan.stores.size() > 1 || (is4K && NTV2_INPUT_SOURCE_IS_HDMI(_plan.signal.source));
    const UWord frames = isJoined && is4K ? kRingFrames + 1 : kRingFrames;
    const std::optional<UWord> first = isJoined ? FixedFirstFrame(_board) : std::nullopt;
    // The Init turns the frame stores to capture.
    for (const NTV2Channel store : _plan.stores) KX_BOARD_MUST(_changes.Note(ModeOf(store), NTV2_MODE_CAPTURE));
    const UWord start = first.value_or(0);
    if (first && IsFree(_board, start, frames)) {
        // The last frame is inclusive: 7 frames from 7 end at 13.
        const auto last = static_cast<UWord>(start + frames - 1);
        // A count of 0 makes the driver use the given first and last frame.
        KX_BOARD_MUST(card.AutoCirculateInitForInput(channel, 0, _audioSystem, kRingOptions, 1, start, last));
    } else {
        KX_BOARD_MUST(card.AutoCirculateInitForInput(channel, frames, _audioSystem, kRingOptions));
    }
    _changes.OnUndo([channel](CNTV2Card& _card) { return _card.AutoCirculateStop(channel, true); });
}

}  // namespace kx
