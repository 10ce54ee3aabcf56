/*
 * Derives a simulated board's behaviour from its stored settings: formats, fields, frame
 * addresses, connector directions and register values are worked out at each call, so a changed
 * setting shows at once. The mode setters keep the base format and the squares, interleave and
 * quadQuad flags in step across the frame stores that share a mode, and Format and GroupOf read
 * those flags back. Frame numbers become byte ranges through FrameBytes, which lets channels with
 * frames of different sizes be compared in one memory.
 */
#include "boards/board.h"

#include <span>

#include "ntv2devicefeatures.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

// The size of a frame without doublings; FrameBytes scales it up for 4K and 8K.
constexpr uint64_t kFrameBytes = uint64_t{8} << 20U;
constexpr uint64_t kAudioSystemBytes = uint64_t{8} << 20U;
constexpr std::chrono::nanoseconds kWatchdogUnit{8};

// Indexed by output from 0: the first four are in kRegStatus, the other four in kRegStatus2.
constexpr FieldBit kOutputFieldBits[] = {{kRegStatus, 23}, {kRegStatus, 5},  {kRegStatus, 3},  {kRegStatus, 1},
                                         {kRegStatus2, 9}, {kRegStatus2, 7}, {kRegStatus2, 5}, {kRegStatus2, 3}};

// The aligned run of _count frame stores that a mode of _channel reaches: all of them without multi-format mode.
std::span<FrameStoreState> Reach(BoardState& _state, int _channel, int _count) {
    // The run starts at a multiple of _count: channel 5 with a count of 4 reaches stores 4 to 7,
    // and with a count of 2 stores 4 and 5.
    const std::span all(_state.channels);
    return _state.multiFormat ? all.subspan(_channel - _channel % _count, _count) : all;
}

void SetAll(std::span<FrameStoreState> _stores, bool FrameStoreState::*_mode, bool _enable) {
    for (FrameStoreState& store : _stores) {
        store.*_mode = _enable;
    }
}

void ShareFormat(std::span<FrameStoreState> _stores, NTV2VideoFormat _baseFormat) {
    for (FrameStoreState& store : _stores) {
        store.baseFormat = _baseFormat;
    }
}

}  // namespace

// A reference input is taken to be on every model, while HasOutput refuses a reference on every
// model.
bool Board::HasInput(Connector _connector) const {
    switch (_connector.kind) {
    case Connector::Kind::Sdi: return Has(Widget::SdiIn, _connector.index);
    case Connector::Kind::Hdmi: return Has(Widget::HdmiIn, _connector.index);
    case Connector::Kind::Analog: return Has(Widget::AnalogIn, _connector.index);
    case Connector::Kind::Reference: return true;
    }
    return false;
}

bool Board::HasOutput(Connector _connector) const {
    switch (_connector.kind) {
    case Connector::Kind::Sdi: return Has(Widget::SdiOut, _connector.index);
    case Connector::Kind::Hdmi: return Has(Widget::HdmiOut, _connector.index);
    case Connector::Kind::Analog: return Has(Widget::AnalogOut, _connector.index);
    case Connector::Kind::Reference: return false;
    }
    return false;
}

NTV2VideoFormat Board::Format(int _channel) const {
    const FrameStoreState& store = Timing(_channel);
    // quadQuad goes before the other flags, since SetQuadQuad turns interleave on as well. The
    // base is enlarged twice: 1920x1080 to 3840x2160 to 7680x4320.
    if (store.quadQuad) return GetQuadSizedVideoFormat(GetQuadSizedVideoFormat(store.baseFormat, false));
    if (store.squares || store.interleave) {
        // The second argument asks for the format made of four squares. Interleave gives the other
        // kind only on a model with 12G routing.
        return GetQuadSizedVideoFormat(store.baseFormat, store.squares || !NTV2DeviceCanDo12gRouting(model));
    }
    return store.baseFormat;
}

bool Board::IsInterlaced(int _channel) const {
    const NTV2VideoFormat base = Timing(_channel).baseFormat;
    return !NTV2_IS_PROGRESSIVE_STANDARD(GetNTV2StandardFromVideoFormat(base)) && !IsVideoFormatB(base);
}

FieldBit OutputFieldBit(int _channel) {
    // There is no range check, so _channel must be 0 to 7.
    return kOutputFieldBits[_channel];
}

NTV2FieldID Board::OutputField(int _channel, Time _now) const {
    // The remainder is the position within the frame. With a 40 ms interlaced frame, 50 ms leaves
    // 10, below 20, for the first field, and 70 ms leaves 30 for the second. Where the two periods
    // are equal, the remainder is always below the limit.
    return _now % Period(_channel) < InterruptPeriod(_channel) ? NTV2_FIELD0 : NTV2_FIELD1;
}

NTV2VANCMode Board::VancMode(int _channel) const {
    // 4K and 8K frames have no room for VANC lines.
    return RasterOf(Format(_channel)).doublings == 0 ? Timing(_channel).vancMode : NTV2_VANCMODE_OFF;
}

Group Board::GroupOf(int _channel) const {
    const FrameStoreState& store = Timing(_channel);
    const int doublings = RasterOf(Format(_channel)).doublings;
    // For 8K the board-wide flag decides, and for 4K the store's own. Channel 6 in 4K squares
    // belongs to the four stores from 4; in 4K interleave without 12G routing it belongs to the
    // pair from 6; with 12G routing it stands alone.
    if (doublings == 2 ? state.quadQuadSquares : doublings == 1 && store.squares) {
        return {_channel - _channel % 4, 4, Division::Squares};
    }
    if (doublings == 2 || (doublings == 1 && !NTV2DeviceCanDo12gRouting(model))) {
        return {_channel - _channel % 2, 2, Division::Interleave};
    }
    return {_channel, 1, std::nullopt};
}

AudioMemory Board::OutputAudio(NTV2AudioSystem _system) {
    // A system number outside the array makes at() throw.
    AudioMemory& buffer = audioOutput.at(_system);
    if (!buffer) buffer = AudioPlayback::PowerOnMemory();
    return buffer;
}

void Board::SetFormat(int _channel, NTV2VideoFormat _format) {
    const Raster& raster = RasterOf(_format);
    for (FrameStoreState& store : Reach(state, _channel, 1)) {
        // The base has to be stored before the mode setters below run, because they copy this
        // channel's base to the stores that share the mode.
        store.baseFormat = raster.base;
        store.vancMode = NTV2_VANCMODE_OFF;
    }
    if (raster.doublings == 2) {
        // Squares that were already chosen for 8K are kept; otherwise the channel's pair alone
        // goes to 8K.
        state.quadQuadSquares ? SetQuadQuadSquares(true) : SetQuadQuad(_channel, true);
        return;
    }
    // 8K is left first. This does not clear the interleave flag that 8K had set, so the steps
    // below settle it.
    SetQuadQuad(_channel, false);
    if (raster.doublings == 0) {
        SetInterleave(_channel, false);
        // For 4K, a channel already in squares stays so. The order of the test matters, as a call
        // to SetInterleave would clear squares. Otherwise interleave is tried, and squares are the
        // fallback where the model refuses it.
        SetSquares(_channel, false);
    } else if (Timing(_channel).squares || !SetInterleave(_channel, true)) {
        SetSquares(_channel, true);
    }
}

bool Board::SetSquares(int _channel, bool _enable) {
    if (!NTV2DeviceCanDo4KVideo(model)) return false;
    const auto stores = Reach(state, _channel, 4);
    SetAll(stores, &FrameStoreState::squares, _enable);
    // Squares and interleave exclude each other, so turning one on clears the other. Turning
    // squares off leaves interleave as it was.
    if (_enable) {
        SetAll(stores, &FrameStoreState::interleave, false);
        ShareFormat(stores, state.channels[_channel].baseFormat);
    }
    return true;
}

bool Board::SetInterleave(int _channel, bool _enable) {
    const bool singleLink = NTV2DeviceCanDo12gRouting(model);
    if (!singleLink && !NTV2DeviceCanDo425Mux(model)) return false;
    // With 12G routing one frame store carries the 4K picture; without it a pair does.
    const auto stores = Reach(state, _channel, singleLink ? 1 : 2);
    SetAll(stores, &FrameStoreState::interleave, _enable);
    if (_enable) {
        // Squares need all four stores, so they end for the whole four even when interleave covers
        // only one or two of them.
        SetAll(Reach(state, _channel, 4), &FrameStoreState::squares, false);
        ShareFormat(stores, state.channels[_channel].baseFormat);
    }
    return true;
}

bool Board::SetQuadQuad(int _channel, bool _enable) {
    if (!NTV2DeviceCanDo8KVideo(model)) return false;
    const auto stores = Reach(state, _channel, 2);
    SetAll(stores, &FrameStoreState::quadQuad, _enable);
    if (_enable) {
        // Interleave goes on with 8K and is not cleared when 8K is turned off, so a caller that
        // wants it off must do so itself.
        SetAll(stores, &FrameStoreState::interleave, true);
        SetAll(Reach(state, _channel, 4), &FrameStoreState::squares, false);
        ShareFormat(stores, state.channels[_channel].baseFormat);
    } else {
        // The flag is for the whole board, so one pair leaving 8K ends squares for all.
        state.quadQuadSquares = false;
    }
    return true;
}

bool Board::SetQuadQuadSquares(bool _enable) {
    if (!NTV2DeviceCanDo8KVideo(model)) return false;
    if (_enable) {
        // Each call covers a pair, so together they put the first four stores into 8K. Turning
        // squares off clears only the flag, and the stores stay in 8K as interleaved pairs.
        SetQuadQuad(NTV2_CHANNEL1, true);
        SetQuadQuad(NTV2_CHANNEL3, true);
    }
    state.quadQuadSquares = _enable;
    return true;
}

uint64_t Board::FrameBytes(int _channel) const {
    // Each doubling makes both sides twice as long and so the size four times as large: 8 MiB,
    // then 32 MiB, then 128 MiB.
    return kFrameBytes << (2 * RasterOf(Format(_channel)).doublings);
}

int Board::FramesInMemory(int _channel) const {
    const uint64_t audio = kAudioSystemBytes * NTV2DeviceGetNumAudioSystems(model);
    // With 2048 MiB and 8 audio systems, 2048 - 64 = 1984 MiB remain: 248 frames of 8 MiB, 62 of
    // 32 MiB or 15 of 128 MiB. A part of a frame is dropped.
    return static_cast<int>((NTV2DeviceGetActiveMemorySize(model) - audio) / FrameBytes(_channel));
}

std::optional<int> Board::Overlapping(int _channel, int _startFrame, int _endFrame) const {
    const uint64_t begin = _startFrame * FrameBytes(_channel);
    // _endFrame is included, so the range ends where the next frame begins. Frames 0 to 6 of 8 MiB
    // take bytes up to 56 MiB: they meet frame 1 of a 4K channel, which starts at 32 MiB, but not
    // frame 2, which starts at 64 MiB.
    const uint64_t end = (_endFrame + 1) * FrameBytes(_channel);
    for (int other = 0; other < kMaxChannels; ++other) {
        // Both directions are looked at, since a channel's two rings can be in use at once.
        for (const bool input : {true, false}) {
            const ChannelStatus ring = channels[other].Engine(input).Status();
            if (other != _channel && ring.state != NTV2_AUTOCIRCULATE_DISABLED &&
                ring.startFrame * FrameBytes(other) < end && begin < (ring.endFrame + 1) * FrameBytes(other)) {
                return other;
            }
        }
    }
    return std::nullopt;
}

ULWord Board::PresentFrame(int _channel, bool _input) const {
    const Circulation& ring = channels[_channel].Engine(_input);
    // A started ring decides first, then the frame that a stopped ring left behind, and last the
    // frame in the settings.
    if (ring.IsStarted()) return static_cast<ULWord>(ring.PresentFrame());
    const Channel& channel = channels[_channel];
    const FrameStoreState& store = state.channels[_channel];
    return _input ? channel.leftInputFrame.value_or(store.inputFrame)
                  : channel.leftOutputFrame.value_or(store.outputFrame);
}

Reading Board::ReadingOf(int _channel) const {
    return {RasterOf(Format(_channel)).canonical, state.channels[_channel].pixelFormat, VancMode(_channel)};
}

Picture Board::Scan(int _channel, ULWord _frame) const {
    // The offset uses the channel's present frame size, so frame 3 is at 24 MiB in HD but at 96
    // MiB in 4K.
    return memory.Scan(_frame * FrameBytes(_channel), ReadingOf(_channel));
}

std::optional<int> Board::Presenting(int _startFrame, int _endFrame, int _channel, Group _skipped) const {
    // _channel only gives the frame size here. It is left out of the search itself only when
    // _skipped covers it.
    const uint64_t begin = _startFrame * FrameBytes(_channel);
    const uint64_t end = (_endFrame + 1) * FrameBytes(_channel);
    for (int other = 0; other < kMaxChannels; ++other) {
        const FrameStoreState& store = state.channels[other];
        const Group group = GroupOf(other);
        // The SDK counts a picture of several frame stores at its first.
        if ((other >= _skipped.first && other < _skipped.first + _skipped.count) || !store.enabled ||
            !Reached(other).IsStopped() || group.first != other) {
            continue;
        }
        // The other store's frame is measured in its own frame size, and its mode tells whether
        // the input or the output frame counts.
        const uint64_t present = PresentFrame(other, store.capturing) * FrameBytes(other);
        if (present < end && begin < present + FrameBytes(other)) return other;
    }
    return std::nullopt;
}

// On a model whose connectors have a fixed direction the transmit setting has no effect, and both
// Transmits and Receives answer true.
bool Board::Transmits(int _sdi) const {
    // An output beyond the inputs is a monitor output, which cannot be turned round.
    return state.sdi[_sdi].transmit || !NTV2DeviceHasBiDirectionalSDI(model) || !Has(Widget::SdiIn, _sdi);
}

bool Board::Receives(int _sdi) const {
    // The senders and receivers of an IP board share no connector.
    return !state.sdi[_sdi].transmit || !NTV2DeviceHasBiDirectionalSDI(model) || NTV2DeviceCanDo2110(model);
}

bool Board::WatchdogExpired(Time _now) const {
    // A timeout of 125000000 units of 8 ns is one second. The watchdog has not expired at exactly
    // that time, only after it.
    return _now - watchdogKicked > kWatchdogUnit * state.watchdogTimeout;
}

bool Board::IsBypassed(int _pair, Time _now) const {
    // The pair is checked against the array before it is used as an index.
    if (_pair >= std::ssize(state.relays) || !NTV2DeviceHasSDIRelays(model)) return false;
    const RelayState& relay = state.relays[_pair];
    // While the watchdog controls the relay, the manual setting is ignored.
    return relay.watchdog ? WatchdogExpired(_now) : relay.manual == NTV2_DEVICE_BYPASSED;
}

ULWord Board::Register(ULWord _number) const {
    const auto found = state.registers.find(_number);
    // A register that was never written reads as 0.
    ULWord value = found == state.registers.end() ? 0 : found->second;
    // Two bits that also have a call of their own, which the register shows.
    if (_number == kRegDC1) {
        // The setting replaces whatever the stored value has in this bit, so a change made through
        // the call also shows in the register.
        value = (value & ~kRegMask4KDCRGBMode) | (state.downConverterRgb ? kRegMask4KDCRGBMode : 0);
    }
    if (_number == kRegHDMIOutControl) {
        const bool rgb = state.hdmi.colorSpace == NTV2_LHIHDMIColorSpaceRGB;
        value = (value & ~kLHIRegMaskHDMIOutColorSpace) | (rgb ? kLHIRegMaskHDMIOutColorSpace : 0);
    }
    return value;
}

ULWord Board::RegisterAt(ULWord _number, Time _now) const {
    ULWord value = Register(_number);
    for (int channel = 0; channel < std::ssize(kOutputFieldBits); ++channel) {
        const FieldBit bit = kOutputFieldBits[channel];
        // Outputs without a frame store are passed over, and their bits keep the stored value.
        if (bit.number != _number || !Has(Widget::FrameStore, channel)) continue;
        const ULWord mask = ULWord{1} << bit.shift;
        value = (value & ~mask) | (OutputField(channel, _now) == NTV2_FIELD1 ? mask : 0);
    }
    return value;
}

void Board::WriteRegister(ULWord _number, ULWord _bits, ULWord _mask) {
    // Only bits in the mask change: 0xF0 written with 0x0F under mask 0x3C becomes 0xC0 | 0x0C =
    // 0xCC. The old value comes from Register and not RegisterAt, so field bits that depend on the
    // time are not stored.
    state.registers[_number] = (Register(_number) & ~_mask) | (_bits & _mask);
    // Two bits that also have a call of their own.
    if (_number == kRegDC1 && (_mask & kRegMask4KDCRGBMode) != 0) {
        // The setting follows only a write whose mask includes its bit; otherwise a write to the
        // register's other bits would reset it.
        state.downConverterRgb = (_bits & kRegMask4KDCRGBMode) != 0;
    }
    if (_number == kRegHDMIOutControl && (_mask & kLHIRegMaskHDMIOutColorSpace) != 0) {
        const bool rgb = (_bits & kLHIRegMaskHDMIOutColorSpace) != 0;
        state.hdmi.colorSpace = rgb ? NTV2_LHIHDMIColorSpaceRGB : NTV2_LHIHDMIColorSpaceYCbCr;
    }
}

void WriteOutputTiming(Board& _board, int _output, int _horizontal, int _vertical) {
    BoardState& state = _board.state;
    int first = state.multiFormat ? _output : 0;
    int count = 1;
    if (!state.multiFormat && NTV2DeviceCanDoMultiFormat(_board.model)) {
        const int channels = static_cast<int>(NTV2DeviceGetNumVideoChannels(_board.model));
        for (const int reached : {8, 4, 2}) {
            // The largest size that fits wins, because count is 1 only until the first match: 4
            // channels miss 8, take 4 and then pass over 2.
            if (channels >= reached && count == 1) count = reached;
        }
        first = 0;
    }
    for (int output = first; output < first + count && output < kMaxChannels; ++output) {
        state.sdi[output].horizontalOffset = _horizontal;
        state.sdi[output].verticalOffset = _vertical;
    }
}

OutputTiming ReadOutputTiming(const Board& _board, int _output) {
    // Without multi-format mode each write reaches output 0, so its offsets can answer for the
    // others.
    const SdiState& read = _board.state.sdi[_board.state.multiFormat ? _output : 0];
    return {read.horizontalOffset, read.verticalOffset};
}

}  // namespace ntv2sim
