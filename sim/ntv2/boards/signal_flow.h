// Finds what is on a connector or at a frame store, by following routes and cables back to where it is made.
// Pictures go over the crosspoints; audio, timecode and packets are put in and taken out at the connectors.
// Used under the rig's lock.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "boards/studio.h"

namespace ntv2sim {

// A picture on its way. Whoever gets one in a form that it cannot use sees black.
struct Video {
    enum class Form {
        Plain,
        DualLinkA,  // RGB, spread over the two streams of an SDI link
        DualLinkB,
        Multiplexed,  // between a 425 multiplexer and a frame store
    };

    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    Picture picture;
    Form form = Form::Plain;
    bool fresh = true;
    bool isSquare = false;  // one of the four of a frame store group
    // A link of a frame store group's two-sample interleave, which the driver marks as such in its payload identifier.
    bool isInterleaved = false;
    // The format that an SDI link's payload identifier names, as the SDK reads it; unknown without one.
    NTV2VideoFormat payloadId = NTV2_FORMAT_UNKNOWN;
};

using Signal = std::optional<Video>;

class SignalFlow {
public:
    explicit SignalFlow(Studio& _studio) : m_studio(_studio) {}

    // Nothing where the input cannot lock to what it is fed.
    Signal Arriving(Connector _input);
    std::optional<Frame> Leaving(Connector _output);
    // Where the sound that leaves there is played, when a board's audio system plays it.
    std::optional<SoundSource> SoundLeaving(Connector _output);
    bool HasInputSignal(const Board& _board, int _channel);
    RingFrame Captured(const Board& _board, int _channel);

private:
    // Over the crosspoints, in signal_flow.cpp.
    Signal At(const Board& _board, NTV2InputXptID _input);
    Signal From(const Board& _board, NTV2OutputXptID _output, const Port& _port);
    Signal FromConverter(const Board& _board, const Port& _port, bool _rgb);
    Signal FromMixer(const Board& _board, const Port& _port);
    Signal FromMultiplexer(const Board& _board, const Port& _port);
    Signal FromDualLinkIn(const Board& _board, int _index);
    Signal FromDualLinkOut(const Board& _board, const Port& _port);
    Signal FromDownConverter(const Board& _board);
    Signal Joined(const Board& _board, const std::array<NTV2InputXptID, 4>& _inputs, Division _division,
                  std::optional<bool> _rgb = std::nullopt);
    Picture CapturedPicture(const Board& _board, int _channel);

    // At the connectors, in connectors.cpp.
    Signal VideoOf(const Origin& _origin);
    Signal FromSdiIn(const Board& _board, const Port& _port);
    Signal FromHdmiIn(const Board& _board, const Port& _port);
    Signal ToSdiOut(const Board& _board, int _index);
    Signal ToHdmiOut(const Board& _board);

    // Beside the picture, in embedded.cpp.
    Origin Locked(Connector _input);
    Audio AudioOf(const Origin& _origin, NTV2VideoFormat _format);
    Audio Played(const Board& _board, NTV2AudioSystem _system, NTV2VideoFormat _format);
    Audio Heard(const Board& _board, NTV2AudioSystem _system, NTV2VideoFormat _format);
    Audio Fitted(Audio _audio, const AudioSystemState& _system, NTV2VideoFormat _format) const;
    Timecodes TimecodesOf(const Origin& _origin);
    Ancillary AncillaryOf(const Origin& _origin);

    // Runs _follow unless this step is already being followed: a signal that feeds itself is no signal.
    template <typename Follow>
    auto Once(const void* _step, Follow _follow) -> decltype(_follow()) {
        if (std::ranges::find(m_path, _step) != m_path.end()) return {};
        m_path.push_back(_step);
        auto result = _follow();
        m_path.pop_back();
        return result;
    }

    Studio& m_studio;
    std::vector<const void*> m_path;
};

// The signal's picture if it is of this format, colour space and form; else black.
Picture Expect(const Signal& _signal, NTV2VideoFormat _format, bool _rgb, Video::Form _form = Video::Form::Plain);
// The signal as one who needs a plain picture in this colour space sees it.
Signal AsPlain(Signal _signal, bool _rgb);
// One of the four parts of a 4K or 8K signal.
Video PartOf(Video _whole, Division _division, int _index);

}  // namespace ntv2sim
