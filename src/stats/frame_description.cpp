#include "stats/frame_description.h"

#include "media/aud_props.h"
#include "media/media_text.h"
#include "media/video_props.h"
#include "runtime/frames.h"
#include "runtime/named_values.h"
#include "stats/stream_info.h"

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;

constexpr size_t kMaxObjectName = 511;

struct Level {
    const wchar_t* key;
    float (*read)(const AVProps&);
};

constexpr Level kLevels[] = {
    {L"audio.lufs_output_M", [](const AVProps& _p) { return _p.outputLevels.loudnessMomentary; }},
    {L"audio.lufs_output_S", [](const AVProps& _p) { return _p.outputLevels.loudnessShortTerm; }},
    {L"audio.lufs_output_I", [](const AVProps& _p) { return _p.outputLevels.loudnessIntegrated; }},
    {L"audio.lufs_input_TP", [](const AVProps& _p) { return _p.inputLevels.truePeak; }},
    {L"audio.lufs_input_LRA", [](const AVProps& _p) { return _p.inputLevels.loudnessRange; }},
    {L"audio.lufs_input_LRA_low", [](const AVProps& _p) { return _p.inputLevels.loudnessRangeLow; }},
    {L"audio.lufs_input_LRA_high", [](const AVProps& _p) { return _p.inputLevels.loudnessRangeHigh; }},
    {L"audio.input_rms_ch0", [](const AVProps& _p) { return _p.inputLevels.rms[0]; }},
    {L"audio.input_vu_ch0", [](const AVProps& _p) { return _p.inputLevels.vu[0]; }},
    {L"audio.input_vu_peak_ch0", [](const AVProps& _p) { return _p.inputLevels.vuPeak[0]; }},
    {L"audio.output_rms_ch0", [](const AVProps& _p) { return _p.outputLevels.rms[0]; }},
    {L"audio.output_vu_ch0", [](const AVProps& _p) { return _p.outputLevels.vu[0]; }},
    {L"audio.output_vu_peak_ch0", [](const AVProps& _p) { return _p.outputLevels.vuPeak[0]; }},
};

// The 10-bit layouts, and the runtime's families of deep formats, which it marks in the top byte.
bool MayBeHdr(uint32_t _fourCC) {
    const auto hasAll = [&](uint32_t _bits) { return (_fourCC & _bits) == _bits; };
    return _fourCC == kFourCC_r210 || _fourCC == kFourCC_v210 || hasAll(0xF1000000) || hasAll(0xF2000000) ||
           hasAll(0xF4000000);
}

std::wstring NamedText(IUnknown* _frame, std::wstring_view _name) {
    return Query<IKXNamedValues>(_frame) ? NamedValues_GetStr(_frame, _name).Str() : std::wstring();
}

void SetOrRemove(XMLNodeImpl& _node, std::wstring_view _key, std::wstring_view _text) {
    if (_text.empty()) {
        _node.RemoveAttributes({_key});
    } else {
        _node.SetAttribute(_key, _text);
    }
}

void DescribeAttachedFrame(XMLNodeImpl& _node, const std::wstring& _name, IKXFrame* _frame) {
    const AVProps props = KXFrame_AVPropsGet(_frame);
    SetOrRemove(_node, _name + L".video", VidProps_IsSet(props.video) ? VidProps2DebugStr(props.video) : L"");
    SetOrRemove(_node, _name + L".audio", AudProps_IsValid(props.audio) ? AudProps2DebugStr(props.audio) : L"");
}

void CountPacket(XMLNodeImpl& _node, IKXStreamInfo& _stream) {
    MStreamPacket packet{};
    _stream.InfoGet(&packet);
    CMStreamInfo info;
    _stream.StreamInfoGet(&info);
    if (info.kind == eMSK_Empty || packet.payloadBytes == 0) return;

    const std::wstring kind = MStreamKind2Str(info.kind);
    _node.IncrementAttribute(L"packets." + kind);
    _node.IncrementAttribute<int64_t>(L"packets.bytes_" + kind, packet.payloadBytes);
    if (!View(info.tag).empty()) _node.SetAttribute(L"packets.tag_" + kind, View(info.tag));
}

}  // namespace

void DescribeVideo(XMLNodeImpl& _node, IUnknown* _frame, const VidProps& _video) {
    _node.SetAttribute(L"video", VidProps_IsSet(_video) ? VidProps2DebugStr(_video) : L"no_video");
    SetOrRemove(_node, L"v_colors", NamedText(_frame, L"v_colors"));
    SetOrRemove(_node, L"v_hdr", MayBeHdr(_video.fourCC) ? NamedText(_frame, L"v_hdr") : L"");
}

void DescribeAudioLevels(XMLNodeImpl& _node, const AVProps& _props) {
    const MAudioLevels& input = _props.inputLevels;
    if (input.loudnessMomentary == 0 && input.loudnessShortTerm == 0 && input.loudnessIntegrated == 0) return;
    for (const Level& level : kLevels) _node.SetAttribute(level.key, level.read(_props));
}

void RemoveAudioLevels(XMLNodeImpl& _node) {
    for (const Level& level : kLevels) _node.RemoveAttribute(level.key);
}

void DescribeAttachedObjects(XMLNodeImpl& _node, IUnknown* _frame) {
    const CComPtr<IKXNamedValues> values = Query<IKXNamedValues>(_frame);
    for (int index = 0; values; ++index) {
        CComBSTR name;
        CComPtr<IUnknown> object;
        values->ObjectGetByIndex(index, name.Put(), object.Put(), 0);
        if (!object) return;
        if (const CComPtr<IKXFrame> frame = Query<IKXFrame>(object)) {
            DescribeAttachedFrame(_node, std::wstring(name.View().substr(0, kMaxObjectName)), frame.Get());
        } else if (const CComPtr<IKXStreamInfo> stream = Query<IKXStreamInfo>(object)) {
            CountPacket(_node, *stream);
        }
    }
}

}  // namespace kx
