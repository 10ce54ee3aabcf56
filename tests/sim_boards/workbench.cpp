#include "sim_boards/workbench.h"

#include <random>

namespace ntv2sim::test {

bool HostFrame::Transfer(CNTV2Card& _card, NTV2Channel _channel) {
    transfer.acVideoBuffer.Set(video.data(), video.size());
    transfer.acAudioBuffer.Set(audio.data(), audio.size() * sizeof(int32_t));
    transfer.acANCBuffer.Set(packets.data(), packets.size());
    return _card.AutoCirculateTransfer(_channel, transfer);
}

Workbench::Workbench(NTV2DeviceID _model, Clock _clock) : rig(_clock) {
    card.Open(static_cast<UWord>(rig.AddBoard(_model)));
    card.SetMultiFormatMode(true);
    m_received.packets.resize(32);
}

Workbench::~Workbench() {
    const std::vector<std::string> misuses = rig.Misuses();
    for (size_t i = m_misusesTaken; i < misuses.size(); ++i) ADD_FAILURE() << misuses[i];
}

void Workbench::SetUpStores(NTV2Channel _first, UWord _count, NTV2VideoFormat _format, NTV2FrameBufferFormat _layout) {
    const NTV2ChannelSet stores = NTV2MakeChannelSet(_first, _count);
    EXPECT_TRUE(card.EnableChannels(stores) && card.SetVideoFormat(stores, _format) &&
                card.SetFrameBufferFormat(stores, _layout));
}

void Workbench::Connect(std::initializer_list<Route> _routes) {
    for (const auto& [input, output] : _routes) EXPECT_TRUE(card.Connect(input, output));
}

void Workbench::StartOutput(NTV2Channel _channel, Ring _ring) {
    EXPECT_TRUE(card.AutoCirculateInitForOutput(_channel, 7, NTV2ChannelToAudioSystem(_channel), kAllOptions) &&
                card.SubscribeOutputVerticalEvent(_channel) &&
                (_ring == Ring::Initialised || card.AutoCirculateStart(_channel)));
}

void Workbench::StartInput(NTV2Channel _channel) {
    const NTV2AudioSystem system = NTV2ChannelToAudioSystem(_channel);
    const auto input = NTV2InputSourceToEmbeddedAudioInput(NTV2ChannelToInputSource(_channel));
    EXPECT_TRUE(card.SetAudioSystemInputSource(system, NTV2_AUDIO_EMBEDDED, input) &&
                card.AutoCirculateInitForInput(_channel, 7, system, kAllOptions) &&
                card.SubscribeInputVerticalEvent(_channel) && card.AutoCirculateStart(_channel));
}

void Workbench::Loop(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, Ring _output) {
    rig.Cable(Sdi(1), Sdi(2));
    SetUpStores(NTV2_CHANNEL1, 2, _format, _layout);
    card.SetSDITransmitEnable(NTV2_CHANNEL1, true);
    Connect({{NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1YUV}, {NTV2_XptFrameBuffer2Input, NTV2_XptSDIIn2}});
    StartInput(NTV2_CHANNEL2);
    StartOutput(NTV2_CHANNEL1, _output);
}

bool Workbench::Send(NTV2Channel _channel, Bytes _video) {
    HostFrame frame;
    frame.video = std::move(_video);
    return frame.Transfer(card, _channel);
}

void Workbench::Show(NTV2Channel _channel, Bytes _video) {
    EXPECT_TRUE(Send(_channel, std::move(_video)));
    rig.Step(2);
}

HostFrame& Workbench::Receive(NTV2Channel _channel) {
    // A channel that has not seen an interrupt yet needs one to begin its first frame.
    rig.Step(rig.Status(_channel).state == NTV2_AUTOCIRCULATE_RUNNING ? 1 : 2);
    m_received.video.assign(GetVideoActiveSize(rig.VideoFormat(_channel), rig.State().channels[_channel].pixelFormat),
                            0);
    m_received.audio.assign(100'000, 0);
    for (ULWord level = rig.Status(_channel).level; level > 0; --level) {
        EXPECT_TRUE(m_received.Transfer(card, _channel));
    }
    m_received.audio.resize(m_received.transfer.GetCapturedAudioByteCount() / sizeof(int32_t));
    return m_received;
}

Bytes Workbench::PictureOn(Connector _output) {
    const std::optional<Frame> frame = rig.Look(_output);
    return frame ? frame->picture.Bytes() : Bytes();
}

size_t Workbench::TakeMisuses() {
    const size_t before = std::exchange(m_misusesTaken, rig.Misuses().size());
    return m_misusesTaken - before;
}

Bytes Noise(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, unsigned _seed) {
    // Of prime length, so that it never falls into step with the rows.
    Bytes unit(65'521);
    std::minstd_rand random(_seed);
    for (uint8_t& byte : unit) byte = static_cast<uint8_t>(random() >> 8U);
    return Repeated(_format, _layout, unit);
}

Bytes Repeated(NTV2VideoFormat _format, NTV2FrameBufferFormat _layout, const Bytes& _unit) {
    Bytes bytes = _unit;
    const size_t size = GetVideoActiveSize(_format, _layout);
    bytes.resize(size);
    for (size_t filled = _unit.size(); filled < size; filled *= 2) {
        std::copy_n(bytes.data(), std::min(filled, size - filled), bytes.data() + filled);
    }
    return bytes;
}

Bytes Black(NTV2VideoFormat _format) {
    return Repeated(_format, kYcbcr, {128, 16});
}

}  // namespace ntv2sim::test
