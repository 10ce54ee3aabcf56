// "keying": what becomes of a picture's alpha. Any thread may call these.
#pragma once

#include <kestrix/frame.h>

#include <optional>
#include <span>

#include "com/ptr.h"
#include "props/node.h"

#include <ntv2enums.h>

namespace kx {

struct Keying {
    enum class Mode {
        Key = -2,  // the key leaves in place of the fill
        Fill = -1,
        Disabled = 0,
        InternalInput = 1,  // the board keys the picture over the key channel's input
        ExternalKey = 2,    // the fill leaves on the channel's output, the key on the key channel's
    };

    Mode mode = Mode::Disabled;
    NTV2Channel channel = NTV2_CHANNEL1;

    // A keyer downstream multiplies the fill by the key itself.
    bool SendsFill() const noexcept { return mode == Mode::Fill || mode == Mode::ExternalKey; }
};

// `_channels` are the board's playout channels.
void SetKeyingOptions(XMLParse::XMLNodeImpl& _props, std::span<const NTV2Channel> _channels);

// One of those options, in any case.
std::optional<Keying> KeyingNamed(std::wstring_view _value, std::span<const NTV2Channel> _channels);

// A copy of an ARGB frame with its colours divided by their alpha. Throws when the runtime gives none.
CComPtr<IKXFrame> MakeFill(IKXFrame& _frame, size_t _pictureBytes);

}  // namespace kx
