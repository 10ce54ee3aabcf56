/*
 * Lists the keying modes once, in a table, and walks it both to publish the options and to look a
 * name up, so with the same channels a published name is also one that is found. A name yields a
 * mode and, for the numbered ones, a key channel. A separate step copies a frame and divides the
 * copy's colours by their alpha in place.
 */
#include "playout/keying.h"

#include "aja/object_settings.h"
#include "base/text.h"
#include "com/error.h"
#include "playout/playout_settings.h"
#include "playout/unpremultiply.h"
#include "runtime/frames.h"

namespace kx {
namespace {

using Mode = Keying::Mode;

struct ModeName {
    Mode mode;
    const wchar_t* value;
    const wchar_t* text;
    bool numbered;  // one option for each channel, with its index behind both names
};

constexpr ModeName kModeNames[] = {
    {Mode::Disabled, L"disable", L"Disable Keying", false},
    {Mode::Fill, L"fill", L"Fill", false},
    {Mode::Key, L"key", L"Key", false},
    {Mode::InternalInput, L"internal-in", L"Internal Input Channel ", true},
    {Mode::ExternalKey, L"external-key", L"External Key Channel ", true},
};

template <class Visit>
void ForEachOption(std::span<const NTV2Channel> _channels, Visit _visit) {
    for (const auto& [mode, value, text, numbered] : kModeNames) {
        if (!numbered) _visit(Option{value, text}, Keying{mode});
        // The index is the enum's value, which starts at zero: NTV2_CHANNEL1 gives "internal-in0".
        // A mode without a number loops over an empty span.
        for (const NTV2Channel channel : numbered ? _channels : _channels.first(0)) {
            const std::wstring index = std::to_wstring(channel);
            _visit(Option{value + index, text + index}, Keying{mode, channel});
        }
    }
}

}  // namespace

void SetKeyingOptions(XMLParse::XMLNodeImpl& _props, std::span<const NTV2Channel> _channels) {
    std::vector<Option> options;
    ForEachOption(_channels, [&](Option _option, Keying) { options.push_back(std::move(_option)); });
    PublishOptions(_props, kKeyingProperty, options);
}

std::optional<Keying> KeyingNamed(std::wstring_view _value, std::span<const NTV2Channel> _channels) {
    std::optional<Keying> found;
    ForEachOption(_channels, [&](const Option& _option, Keying _keying) {
        if (EqualsNoCase(_option.value, _value)) found = _keying;
    });
    return found;
}

CComPtr<IKXFrame> MakeFill(IKXFrame& _frame, size_t _pictureBytes) {
    CComPtr<IKXFrame> fill;
    ThrowIfFailed(_frame.Clone(fill.Put(), kCopyWritable, 0));
    if (!fill) Throw(E_POINTER);

    AVProps props{};
    int samples = 0;
    ThrowIfFailed(fill->AVPropsGet(&props, &samples));
    if (props.video.height > 0) props.video.height = -props.video.height;
    ThrowIfFailed(fill->AVPropsSet(&props, 0));

    // Read only after the new props are set, so the pointer and size belong to the frame as it now
    // stands.
    const MFrameInfo info = KXFrame_InfoGet(fill.Get());
    // The byte count comes from the caller, so a clone that holds less must stop here, or the
    // division below would run past its end.
    if (!info.videoData || info.videoBytes < _pictureBytes) Throw(E_UNEXPECTED);
    Img_UnpremultiplyBGRA(info.videoData, info.videoData, _pictureBytes / kBgraPixelBytes);
    return fill;
}

}  // namespace kx
