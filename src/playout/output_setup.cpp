#include "playout/output_setup.h"

#include <algorithm>
#include <array>
#include <vector>

#include "aja/board_call.h"
#include "aja/board_setting.h"
#include "aja/format_maps.h"
#include "base/text.h"
#include "playout/playout_settings.h"

#include <ntv2devicefeatures.h>
#include <ntv2formatdescriptor.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

using Layout = OutputPlan::Layout;

// By SDI output. With the bypass bit set, an output repeats an input's timecode and ignores that of the transfers.
constexpr ULWord kRp188DbbRegisters[] = {kRegRP188InOut1DBB, kRegRP188InOut2DBB, kRegRP188InOut3DBB,
                                         kRegRP188InOut4DBB, kRegRP188InOut5DBB, kRegRP188InOut6DBB,
                                         kRegRP188InOut7DBB, kRegRP188InOut8DBB};
constexpr ULWord kRp188BypassShift = 23;
constexpr ULWord kRp188BypassMask = 1U << kRp188BypassShift;

constexpr ULWord kForegroundFullyOn = 0x10000;

// Legal black of a layout: a unit that repeats along the lines of its first plane, and the byte of the planes after
// it. 10-bit YCbCr packs Cb, Y, Cr, Y, Cb, Y into two words. RGB is black with its alpha clear, so that a key made of
// it shows nothing of the fill before the host's first frame.
struct BlackOfLayout {
    NTV2FrameBufferFormat pixels;
    std::array<uint8_t, 8> unit;
    size_t unitBytes;
    uint8_t chroma;
};

constexpr BlackOfLayout kBlackOfLayouts[] = {
    {NTV2_FBF_10BIT_YCBCR, {0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04}, 8, 0},
    {NTV2_FBF_8BIT_YCBCR, {0x80, 0x10}, 2, 0},
    {NTV2_FBF_8BIT_YCBCR_YUY2, {0x10, 0x80}, 2, 0},
    {NTV2_FBF_ARGB, {0x00, 0x00, 0x00, 0x00}, 4, 0},
    {NTV2_FBF_10BIT_RGB, {0x00, 0x00, 0x00, 0x00}, 4, 0},
    {NTV2_FBF_10BIT_ARGB, {0x00, 0x00, 0x00, 0x00}, 4, 0},
    {NTV2_FBF_8BIT_YCBCR_420PL3, {0x10}, 1, 0x80},
    {NTV2_FBF_8BIT_YCBCR_422PL3, {0x10}, 1, 0x80},
};

// A whole frame of black, VANC lines included; empty for a layout that is not in the table.
std::vector<uint8_t> BlackFrame(const NTV2FormatDescriptor& _frame, NTV2FrameBufferFormat _pixels) {
    const auto* const black = std::ranges::find(kBlackOfLayouts, _pixels, &BlackOfLayout::pixels);
    if (black == std::end(kBlackOfLayouts) || !_frame.IsValid()) return {};
    std::vector<uint8_t> bytes(_frame.GetTotalBytes(), black->chroma);
    const size_t luma = std::min<size_t>(_frame.GetTotalRasterBytes(0), bytes.size());
    for (size_t at = 0; at < luma; ++at) bytes[at] = black->unit[at % black->unitBytes];
    return bytes;
}

// The SDK numbers spigots and mixers with a plain word.
UWord Number(int _index) {
    return static_cast<UWord>(_index);
}

// Tells which routes and transmitters a 4K start has chosen, and the board's features that decided it.
void Log4KRouting(const BoardChannel& _board, const OutputPlan& _plan) {
    constexpr int kHighRate = 8;
    constexpr int kRgb = 2;
    const bool routes12G = NTV2DeviceCanDo12gRouting(_board.model);
    KX_LOG(kLogTrace, L"RouteOutputSignal_4K");
    KX_LOG(kLogTrace, L"switchValue:%d",
           (NTV2_IS_4K_HFR_VIDEO_FORMAT(_plan.format.video) ? kHighRate : 0) + (_plan.IsRgb() ? kRgb : 0));
    KX_LOG(kLogTrace, L"m_outputChannel: %d", _board.Channel());
    if (!_plan.IsRgb()) KX_LOG(kLogTrace, routes12G ? L"NTV2DeviceCanDo12gRouting" : L"NOT NTV2DeviceCanDo12gRouting");

    KX_LOG(kLogTrace, L"startChannel=%d, numChannels=%d", _plan.links.front(), static_cast<int>(_plan.links.size()));
    const bool turns = NTV2DeviceHasBiDirectionalSDI(_board.model);
    KX_LOG(kLogTrace, turns ? L"NTV2DeviceHasBiDirectionalSDI()" : L"NOT NTV2DeviceHasBiDirectionalSDI()");
    if (turns && routes12G) KX_LOG(kLogTrace, L"NTV2DeviceCanDo12gRouting()");
}

// What the HDMI output shows and plays. The two are one channel's, so they are read and written together.
struct HdmiFeed {
    NTV2OutputCrosspointID picture = NTV2_XptBlack;
    HdmiAudio sound{NTV2_AudioChannel1_8, NTV2_AUDIOSYSTEM_1};
    NTV2HDMIAudioChannels channels = NTV2_HDMIAudio8Channels;

    bool operator==(const HdmiFeed&) const = default;
};

Setting<HdmiFeed> HdmiFeedOf(NTV2InputCrosspointID _input) {
    return {[_input](CNTV2Card& _card, HdmiFeed& _feed) {
                return RouteInto(_input).read(_card, _feed.picture) && HdmiAudioSource().read(_card, _feed.sound) &&
                       HdmiAudioChannels().read(_card, _feed.channels);
            },
            [_input](CNTV2Card& _card, HdmiFeed _feed) {
                const bool shown = RouteInto(_input).write(_card, _feed.picture);
                return HdmiAudioSource().write(_card, _feed.sound) &&
                       HdmiAudioChannels().write(_card, _feed.channels) && shown;
            }};
}

}  // namespace

bool OutputsVanc(const OutputPlan& _plan, XMLParse::XMLNodeImpl& _props) {
    return !_plan.toHdmi && _props.GetAttribute<bool>(kOutputVancProperty);
}

OutputSetup::OutputSetup(const BoardChannel& _board, const OutputPlan& _plan, XMLParse::XMLNodeImpl& _props,
                         const ChannelLocks& _locks, bool _multiformat, BoardChanges& _changes)
    : m_board(_board),
      m_card(_board.card),
      m_plan(_plan),
      m_props(_props),
      m_locks(_locks),
      m_multiformat(_multiformat),
      m_changes(_changes) {}

void OutputSetup::SetUpVideo() const {
    KX_LOG(kLogTrace, L"m_videoFormat: %d", m_plan.format.video);
    KX_LOG(kLogTrace, L"m_pixelFormat: %d", m_plan.format.pixels);
    KX_LOG(kLogTrace, L"m_videoFormat=%d, nChannels=%d, NTV2DeviceCanDo12gRouting()=%d, NTV2DeviceCanDo12GSDI()=%d",
           m_plan.format.video, static_cast<int>(m_plan.stores.size()), NTV2DeviceCanDo12gRouting(m_board.model),
           NTV2DeviceCanDo12GSDI(m_board.model));
    // A ring that was left running would grow into its neighbours with the new format.
    for (const NTV2Channel store : m_plan.stores) KX_BOARD_MUST(m_card.AutoCirculateStop(store, false));
    // On the key's output it would go on repeating its last captions and cue.
    if (m_plan.keyLink) KX_BOARD_MUST(m_card.AutoCirculateStop(*m_plan.keyLink, false));
    ShowNothingOfTheFrameStore();
    if (m_multiformat) {
        KX_BOARD_TRY(m_changes.Set(VideoFormatOf(m_board.Channel()), kNeutralFormat));
        Sleep(kNeutralFormatMs);
    }
    EnableFrameStores();
    SetUpFrameStores();
    ShowBlack();
    SetUpLinks();
    Sleep(kSettleMs);
    EndTimecodeBypass();
}

// Before the neutral format: the frame store would show its present frame's memory in that raster meanwhile, on its
// link and on any other output that an earlier start left fed from it, such as the HDMI output or a key's link. The
// routes of the start follow.
void OutputSetup::ShowNothingOfTheFrameStore() const {
    // The pictures of its frame stores, and their fill and key through the converters and mixers of their channels;
    // a 4K picture also through the board's down-converter.
    std::vector<NTV2OutputCrosspointID> feeds;
    std::vector<NTV2Channel> stores = m_plan.stores;
    if (std::ranges::count(stores, m_board.Channel()) == 0) stores.push_back(m_board.Channel());
    for (const NTV2Channel store : stores) {
        feeds.insert(feeds.end(),
                     {GetFrameStoreOutputXptFromChannel(store, false), GetFrameStoreOutputXptFromChannel(store, true),
                      GetCSCOutputXptFromChannel(store), GetCSCOutputXptFromChannel(store, false, true),
                      GetCSCOutputXptFromChannel(store, true), GetMixerOutputXptFromChannel(store),
                      GetMixerOutputXptFromChannel(store, true)});
    }
    if (stores.size() > 1) feeds.insert(feeds.end(), {NTV2_Xpt4KDownConverterOut, NTV2_Xpt4KDownConverterOutRGB});
    const auto fromStore = [&](NTV2OutputCrosspointID _output) { return std::ranges::count(feeds, _output) != 0; };
    std::vector<NTV2InputCrosspointID> outputs;
    for (const NTV2Channel link : ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumVideoOutputs(m_board.model))) {
        outputs.push_back(GetSDIOutputInputXpt(link));
    }
    if (NTV2DeviceGetNumHDMIVideoOutputs(m_board.model) > 0) {
        outputs.insert(outputs.end(), {GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI1), NTV2_XptHDMIOutQ2Input,
                                       NTV2_XptHDMIOutQ3Input, NTV2_XptHDMIOutQ4Input});
    }
    if (NTV2DeviceCanDoWidget(m_board.model, NTV2_WgtAnalogOut1)) {
        outputs.push_back(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_ANALOG1));
    }
    const NTV2InputCrosspointID link = GetSDIOutputInputXpt(m_plan.links.front());
    for (const NTV2InputCrosspointID output : outputs) {
        NTV2OutputCrosspointID feed = NTV2_XptBlack;
        const bool fed = m_card.GetConnectedOutput(output, feed) && fromStore(feed);
        if (output == link || fed) KX_BOARD_TRY(m_changes.Set(RouteInto(output), NTV2_XptBlack));
    }
}

std::vector<NTV2Channel> OutputSetup::OtherChannels() const {
    std::vector<NTV2Channel> channels = ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumFrameStores(m_board.model));
    std::erase_if(channels, [&](NTV2Channel _channel) { return m_locks.Holds(_channel); });
    return channels;
}

// Without multi-format mode the frame stores that nobody uses are switched off.
void OutputSetup::EnableFrameStores() const {
    for (const NTV2Channel store : m_plan.stores) KX_BOARD_MUST(m_changes.Set(ChannelEnabled(store), true));
    if (m_plan.keyLink) KX_BOARD_TRY(m_changes.Set(ChannelEnabled(*m_plan.keyLink), true));
    if (m_multiformat) return;
    for (const NTV2Channel other : OtherChannels()) {
        if (!m_locks.IsSomeoneElses(other)) KX_BOARD_TRY(m_changes.Set(ChannelEnabled(other), false));
    }
}

void OutputSetup::SetUpFrameStores() const {
    const NTV2Channel channel = m_board.Channel();
    const bool shiftsVanc = OutputsVanc(m_plan, m_props) && Is8BitFrameBufferFormat(m_plan.format.pixels);
    // The frame stores of one picture reach one another's modes, so all are read before the first is set.
    std::vector<Setting<NTV2VideoFormat>> formats;
    for (const NTV2Channel store : m_plan.stores) formats.push_back(VideoFormatOf(store));
    if (!OthersShareTheTiming() || !AllHaveTheFormat()) KX_BOARD_MUST(m_changes.SetEach(formats, m_plan.format.video));
    for (const NTV2Channel store : m_plan.stores) {
        KX_BOARD_MUST(m_changes.Set(PixelFormatOf(store), m_plan.format.pixels));
        if (shiftsVanc) KX_BOARD_TRY(m_changes.Set(VancShiftOf(store), NTV2_VANCDATA_8BITSHIFT_ENABLE));
    }
    if (m_plan.layout == Layout::Link12G) {
        KX_LOG(kLogTrace, L"NTV2DeviceCanDo12gRouting");
        KX_BOARD_MUST(m_changes.Set(Interleave(channel), true));
    }
    if (m_plan.stores.size() == 1) return;

    KX_LOG(kLogTrace, L"NTV2_IS_SQUARE_DIVISION_FORMAT");
    if (m_plan.layout == Layout::Quadrants8K) {
        KX_LOG(kLogTrace, L"NTV2_IS_QUAD_QUAD_FORMAT");
        KX_BOARD_MUST(m_changes.Set(QuadQuadFrames(channel), true));
        KX_BOARD_MUST(m_changes.Set(QuadQuadSquares(channel), true));
    }
    if (m_plan.Is4K()) KX_LOG(kLogTrace, L"Set4kSquaresEnable");
    KX_BOARD_MUST(m_changes.Set(Squares(channel), true));
}

// Without multi-format mode the board has one timing for all its outputs: a format or an offset that is written moves
// every output, also those of the channels that run.
bool OutputSetup::OthersShareTheTiming() const {
    const auto isSomeoneElses = [&](NTV2Channel _channel) { return m_locks.IsSomeoneElses(_channel); };
    return !m_multiformat && std::ranges::any_of(OtherChannels(), isSomeoneElses);
}

// Only then may a start beside them leave the format alone.
bool OutputSetup::AllHaveTheFormat() const {
    return std::ranges::all_of(m_plan.stores, [&](NTV2Channel _store) {
        NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
        return m_card.GetVideoFormat(format, _store) && format == m_plan.format.video;
    });
}

// Beside running channels that share the timing the offsets stay theirs.
bool OutputSetup::KeepsTheRunningTiming(int _horizontal, int _vertical) const {
    if (!OthersShareTheTiming()) return false;
    const UWord output = Number(m_plan.links.front());
    int horizontal = 0;
    int vertical = 0;
    const bool known = m_card.GetVideoHOffset(horizontal, output) && m_card.GetVideoVOffset(vertical, output);
    if (!known || horizontal != _horizontal || vertical != _vertical) {
        KX_LOG(kLogWarning, L"(%ws) - the output keeps the timing of the channels that run",
               m_board.name.deviceName.c_str());
    }
    return true;
}

// After the video format, which puts an output's timing back to 0.
void OutputSetup::SetUpLinks() const {
    const bool is8K = m_plan.layout == Layout::Quadrants8K;
    const bool levelB = !is8K && m_props.GetAttribute<bool>(kLevelBProperty) && IsVideoFormatA(m_plan.format.video);
    const int horizontal = m_props.GetAttribute<int>(kTimingHorizProperty);
    const int vertical = m_props.GetAttribute<int>(kTimingVertProperty);
    const bool keepsTiming = KeepsTheRunningTiming(horizontal, vertical);
    for (const NTV2Channel link : m_plan.AllLinks()) {
        if (!keepsTiming) {
            KX_BOARD_TRY(m_changes.Set(HorizontalOffsetOf(Number(link)), horizontal));
            KX_BOARD_TRY(m_changes.Set(VerticalOffsetOf(Number(link)), vertical));
        }
        if (!m_plan.toHdmi && NTV2DeviceCanDo3GLevelConversion(m_board.model)) {
            KX_BOARD_TRY(m_changes.Set(LevelAToLevelB(Number(link)), levelB));
        }
        if (NTV2DeviceCanDoRGBLevelAConversion(m_board.model)) {
            KX_BOARD_TRY(m_changes.Set(RgbLevelA(Number(link)), is8K && m_plan.IsRgb()));
        }
    }
}

// A mixer works only with its foreground in step with its background.
std::optional<NTV2ReferenceSource> OutputSetup::Reference() const {
    if (m_plan.background) {
        return NTV2InputSourceToReferenceSource(NTV2ChannelToInputSource(*m_plan.background, NTV2_IOKINDS_SDI));
    }
    if (m_board.model == DEVICE_ID_KONAIP_2110 || m_board.model == DEVICE_ID_KONAIP_1RX_1TX_2110) {
        return NTV2_REFERENCE_SFP1_PTP;
    }
    return RefIn2NTV2RefSource(m_props);
}

void OutputSetup::EndTimecodeBypass() const {
    for (const NTV2Channel link : m_plan.AllLinks()) {
        ULWord value = 0;
        if (!KX_BOARD_TRY(m_card.ReadRegister(kRp188DbbRegisters[link], value)) || !(value & kRp188BypassMask))
            continue;
        if (!KX_BOARD_TRY(m_card.WriteRegister(kRp188DbbRegisters[link], 0, kRp188BypassMask, kRp188BypassShift)))
            continue;
        m_changes.OnUndo([link](CNTV2Card& _card) {
            return _card.WriteRegister(kRp188DbbRegisters[link], 1, kRp188BypassMask, kRp188BypassShift);
        });
    }
}

// Until its ring starts, which is the output thread's, the frame store shows the memory of its present frame, which a
// ring's Init does not touch: what an earlier ring left there in another raster, or what another channel's ring plays
// there now. So the last frame of where the SDK's placement will put the ring, which the transfers before the start do
// not reach, is made black and shown. A board takes the register at its next frame: the settling covers that. Rings
// stopped after this only free frames, so the ring goes there or lower, and its first frames stay below this one.
void OutputSetup::ShowBlack() const {
    const NTV2Channel channel = m_board.Channel();
    LWord first = -1;
    LWord last = -1;
    if (!KX_BOARD_TRY(m_card.FindUnallocatedFrames(kRingFrames, first, last, channel))) {
        KX_LOG(kLogWarning,
               L"(%ws, Ch:%d) - no place for the ring is known: the output shows its present frame until the "
               L"host's first",
               m_board.name.deviceName.c_str(), channel);
        return;
    }
    const auto frame = static_cast<ULWord>(last);
    NTV2VANCMode vancMode = NTV2_VANCMODE_OFF;
    ULWord former = 0;
    const OutputFormat& format = m_plan.format;
    const std::vector<uint8_t> black =
        KX_BOARD_TRY(m_card.GetVANCMode(vancMode, channel))
            ? BlackFrame(NTV2FormatDescriptor(format.video, format.pixels, vancMode), format.pixels)
            : std::vector<uint8_t>();
    if (black.empty() || !KX_BOARD_TRY(m_card.GetOutputFrame(channel, former)) ||
        !KX_BOARD_TRY(m_card.DMAWriteFrame(frame, reinterpret_cast<const ULWord*>(black.data()),
                                           static_cast<ULWord>(black.size()), channel))) {
        KX_LOG(kLogWarning, L"(%ws, Ch:%d) - no black frame: the output shows its present frame until the host's first",
               m_board.name.deviceName.c_str(), channel);
        return;
    }
    if (former == frame) return;
    m_changes.OnUndo([channel, former](CNTV2Card& _card) { return _card.SetOutputFrame(channel, former); });
    KX_BOARD_TRY(m_card.SetOutputFrame(channel, frame));
}

NTV2AudioSystem OutputSetup::AudioSystem() const {
    const NTV2Channel link = m_plan.links.front();
    const bool hasOwn =
        link < NTV2DeviceGetNumAudioSystems(m_board.model) && NTV2DeviceCanDoFrameStore1Display(m_board.model);
    return hasOwn ? NTV2ChannelToAudioSystem(link) : NTV2_AUDIOSYSTEM_1;
}

void OutputSetup::SetUpAudio(std::optional<NTV2AudioSystem> _system) const {
    const NTV2Channel link = m_plan.links.front();
    if (!_system) {
        SwitchEmbedders();
        KX_BOARD_MUST(m_changes.Set(EmbeddedAudioOf(link), false));
        return;
    }
    const NTV2AudioSystem system = *_system;
    KX_BOARD_TRY(m_changes.Set(AudioBufferSizeOf(system), NTV2_AUDIO_BUFFER_BIG));
    KX_BOARD_MUST(m_changes.Set(AudioSystemOfOutput(link), system));
    KX_BOARD_TRY(m_changes.Set(Stream2AudioSystemOfOutput(link), system));
    if (m_plan.toHdmi) {
        KX_BOARD_TRY(m_changes.Set(HdmiAudioChannels(), NTV2_HDMIAudio8Channels));
        KX_BOARD_TRY(m_changes.Set(HdmiAudioSource(), HdmiAudio{NTV2_AudioChannel1_8, system}));
    }
    KX_BOARD_TRY(m_changes.Set(AudioLoopBackOf(system), NTV2_AUDIO_LOOPBACK_OFF));
    // An earlier start without sound may have left the embedder off.
    KX_BOARD_TRY(m_changes.Set(EmbeddedAudioOf(link), true));
    SwitchEmbedders();
}

void OutputSetup::SwitchEmbedders() const {
    for (const NTV2Channel output : ChannelsFrom(NTV2_CHANNEL1, NTV2DeviceGetNumVideoOutputs(m_board.model))) {
        std::wstring name = L"AudioOutputEmbedderChannel";
        if (output != NTV2_CHANNEL1) name += L'.' + std::to_wstring(output);
        const auto value = m_props.GetAttribute<std::wstring>(name);
        const bool enable = EqualsNoCase(value, L"enable");
        if (enable || EqualsNoCase(value, L"disable")) KX_BOARD_TRY(m_changes.Set(EmbeddedAudioOf(output), enable));
    }
}

void OutputSetup::SetUpRoutes(std::optional<NTV2AudioSystem> _sound) const {
    const auto isSomeoneElses = [&](NTV2Channel _channel) { return m_locks.IsSomeoneElses(_channel); };
    if (m_plan.layout != Layout::Single && !m_multiformat && std::ranges::none_of(OtherChannels(), isSomeoneElses)) {
        ClearRouting();
    }
    const NTV2Standard standard = GetNTV2StandardFromVideoFormat(m_plan.format.video);
    if (m_plan.layout == Layout::Single) KX_LOG(kLogTrace, L"outputStandard: %d", standard);
    if (m_plan.Is4K()) Log4KRouting(m_board, m_plan);
    for (const NTV2Channel link : m_plan.AllLinks()) {
        if (NTV2DeviceHasBiDirectionalSDI(m_board.model))
            KX_BOARD_MUST(m_changes.Set(Transmitting(m_board.name, link), true));
        if (m_plan.layout == Layout::Single) KX_BOARD_MUST(m_changes.Set(OutputStandardOf(Number(link)), standard));
    }
    const NTV2InputCrosspointID hdmi = GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI1);
    for (const Route& route : m_plan.routes) {
        if (route == m_plan.HdmiProgramme()) continue;
        if (m_plan.layout == Layout::Single && route.input == hdmi) {
            ShowOnHdmi(route, _sound);
        } else {
            KX_BOARD_MUST(m_changes.Set(RouteInto(route.input), route.output));
        }
    }
    if (m_plan.background) SetUpMixer(*m_plan.background);
    if (m_plan.Is4K()) SetUp4KOutputs();
}

// On one link the HDMI output shows the channel that started last, and plays that channel's sound, unless it is the
// line of a playout that runs: that one has it from its start to its stop (OutputClaim). Picture and sound are written
// together, and only under the board's shared record, so that such a playout keeps both; a failed start puts both back.
// The output cannot go silent, so a playout without sound of its own leaves it to the channel that has it: the audio
// system would bring another's sound.
void OutputSetup::ShowOnHdmi(const Route& _route, std::optional<NTV2AudioSystem> _sound) const {
    const wchar_t* const device = m_board.name.deviceName.c_str();
    if (!_sound) {
        KX_LOG(kLogWarning,
               L"(%ws, Ch:%d) - the HDMI output keeps the picture and sound of another channel, as this one goes out "
               L"WITHOUT SOUND",
               device, m_board.Channel());
        return;
    }
    const Setting<HdmiFeed> feed = HdmiFeedOf(_route.input);
    const HdmiFeed wanted{.picture = _route.output, .sound = {NTV2_AudioChannel1_8, *_sound}};
    HdmiFeed former;
    if (!KX_BOARD_TRY(feed.read(m_card, former))) return;
    bool shown = false;
    const bool free = SharedSetting::UnlessReliedOn(m_board, BoardSetting::HdmiLine, [&] {
        // The start holds the board's turn until it has kept or undone its changes, so no playout can have taken the
        // HDMI output as its line before the undo.
        if (former != wanted)
            m_changes.OnUndo([write = feed.write, former](CNTV2Card& _card) { return write(_card, former); });
        shown = KX_BOARD_TRY(feed.write(m_card, wanted));
    });
    if (!free) {
        KX_LOG(kLogWarning, L"(%ws) - the HDMI output stays with the playout whose line it is", device);
    } else if (shown) {
        KX_LOG(kLogTrace, L"(%ws, Ch:%d) - the HDMI output shows this channel, with its sound on audio system %d",
               device, m_board.Channel(), *_sound + 1);
    }
}

// A start that fails puts back all the routes that were there.
void OutputSetup::ClearRouting() const {
    NTV2XptConnections former;
    if (!KX_BOARD_TRY(m_card.GetConnections(former)) || !KX_BOARD_TRY(m_card.ClearRouting())) return;
    m_changes.OnUndo([former](CNTV2Card& _card) {
        bool all = _card.ClearRouting();
        for (const auto& [input, output] : former) all = _card.Connect(input, output, false) && all;
        return all;
    });
}

// A mixer works only with its foreground in step with its background.
void OutputSetup::SetUpMixer(NTV2Channel _background) const {
    if (NTV2DeviceHasBiDirectionalSDI(m_board.model))
        KX_BOARD_MUST(m_changes.Set(Transmitting(m_board.name, _background), false));
    const UWord mixer = Number(m_board.Channel() / 2);
    KX_BOARD_MUST(m_changes.Set(MixerForeground(mixer), NTV2MIXERINPUTCONTROL_SHAPED));
    KX_BOARD_MUST(m_changes.Set(MixerBackground(mixer), NTV2MIXERINPUTCONTROL_FULLRASTER));
    KX_BOARD_MUST(m_changes.Set(MixerMode(mixer), NTV2MIXERMODE_MIX));
    KX_BOARD_MUST(m_changes.Set(MixerCoefficient(mixer), kForegroundFullyOn));
}

void OutputSetup::SetUp4KOutputs() const {
    // Such a board would bundle the four links into one on SDI 3.
    if (NTV2DeviceCanDo12GSDI(m_board.model) && !NTV2DeviceCanDo12gRouting(m_board.model)) {
        KX_LOG(kLogTrace, L"NTV2DeviceCanDo12GSDI(m_DeviceID) && !NTV2DeviceCanDo12gRouting(m_DeviceID)");
        KX_BOARD_TRY(m_changes.Set(Link6G(NTV2_CHANNEL3), false));
        KX_BOARD_TRY(m_changes.Set(Link12G(NTV2_CHANNEL3), false));
    }
    if (m_plan.downConverts) KX_BOARD_TRY(m_changes.Set(DownConverterRgb(), m_plan.IsRgb()));
    if (m_plan.toHdmi && HasHdmi4KOutput(m_board.model)) {
        EndHdmiBypass();
        KX_BOARD_TRY(m_changes.Set(HdmiStandard(), GetNTV2StandardFromVideoFormat(m_plan.format.video)));
        KX_BOARD_TRY(m_changes.Set(HdmiFrameRate(), NTV2Format2FrameRate(m_plan.format.video, RateFolding::Exact)));
        KX_BOARD_TRY(m_changes.Set(HdmiColorSpace(), NTV2_LHIHDMIColorSpaceYCbCr));
    }
}

void OutputSetup::EndHdmiBypass() const {
    ULWord bypass = 0;
    if (!KX_BOARD_TRY(
            m_card.ReadRegister(kRegHDMIOutControl, bypass, kRegMaskHDMIV2TxBypass, kRegShiftHDMIV2TxBypass)) ||
        bypass == 0 ||
        !KX_BOARD_TRY(m_card.WriteRegister(kRegHDMIOutControl, 0, kRegMaskHDMIV2TxBypass, kRegShiftHDMIV2TxBypass))) {
        return;
    }
    m_changes.OnUndo([bypass](CNTV2Card& _card) {
        return _card.WriteRegister(kRegHDMIOutControl, bypass, kRegMaskHDMIV2TxBypass, kRegShiftHDMIV2TxBypass);
    });
}

}  // namespace kx
