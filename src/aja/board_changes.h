// What a start has taken of a board, in the order taken: each change with the value that it replaced, and each
// board-wide setting that it relies on. When this goes, they are given back in one list, the newest first: the changes
// are undone unless the start has kept them, so that a start that fails part-way leaves the board as it found it, and
// each board-wide setting is released as its rule says. The caller holds its device's lock, or is the device's thread;
// the card must outlive this.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "aja/board_setting.h"

namespace kx {

class BoardChanges {
public:
    explicit BoardChanges(CNTV2Card& _card) : m_card(_card) {}
    BoardChanges(const BoardChanges&) = delete;
    BoardChanges& operator=(const BoardChanges&) = delete;
    ~BoardChanges();

    // Relies on a board-wide setting from now until this goes, after the changes made so far and before those that
    // follow. Takes the arguments of SharedSetting, and throws as it does.
    template <class... Args>
    SharedSetting& Share(Args&&... _args) {
        auto shared = std::make_unique<SharedSetting>(std::forward<Args>(_args)...);
        SharedSetting& taken = *shared;
        m_steps.push_back({{}, std::move(shared)});
        return taken;
    }

    // False when the board refuses to tell the setting, which is then left alone: a change that could not be undone
    // is not made. Also false when it refuses the value; the former one is put back all the same, since a board may
    // have taken part of it.
    template <class Value>
    bool Set(const Setting<Value>& _setting, Value _value) {
        return SetEach(std::vector{_setting}, _value);
    }

    // Each setting is read before any is written, for settings that reach one another, such as the formats of the
    // frame stores of one picture. Stops at the first that is refused.
    template <class Value>
    bool SetEach(const std::vector<Setting<Value>>& _settings, Value _value) {
        std::vector<Value> formers;  // read through a plain value: a vector of bool hands out no references
        formers.reserve(_settings.size());
        for (const Setting<Value>& setting : _settings) {
            Value former{};
            if (!setting.read(m_card, former)) return false;
            formers.push_back(former);
        }
        for (size_t index = 0; index < _settings.size(); ++index) {
            if (formers[index] != _value) Remember(_settings[index], static_cast<Value>(formers[index]));
            if (!_settings[index].write(m_card, _value)) return false;
        }
        return true;
    }

    // For a setting that the caller's next board calls change to `_coming`, itself or on the side, such as the way that
    // a ring's Init turns its frame stores: its value now is put back on undo, unless it is `_coming` already. False
    // when the board does not tell it.
    template <class Value>
    bool Note(const Setting<Value>& _setting, Value _coming) {
        Value former{};
        if (!_setting.read(m_card, former)) return false;
        if (former != _coming) Remember(_setting, former);
        return true;
    }

    // For a change that the board cannot be asked about.
    void OnUndo(std::function<bool(CNTV2Card&)> _undo) { m_steps.push_back({std::move(_undo), nullptr}); }

    // The start has succeeded: what it changed stays, for its stop to deal with, and each board-wide setting follows
    // its row of kBoardSettingRules when it is released. `_below4K` tells the picture of the start.
    void Keep(bool _below4K) noexcept;

private:
    // One or the other.
    struct Step {
        std::function<bool(CNTV2Card&)> undo;
        std::unique_ptr<SharedSetting> shared;
    };

    template <class Value>
    void Remember(const Setting<Value>& _setting, Value _former) {
        OnUndo([write = _setting.write, _former](CNTV2Card& _card) { return write(_card, _former); });
    }

    CNTV2Card& m_card;
    std::vector<Step> m_steps;
};

// As ApplyMultiFormatMode, with the former mode recorded. Throws when the board does not tell it.
bool ApplyMultiFormat(const BoardChannel& _board, bool _wanted, BoardChanges& _changes);

// The settings that starts change, by what they belong to.
Setting<bool> Transmitting(const ChannelName& _board, NTV2Channel _connector);
// NTV2_XptBlack stands for no route.
Setting<NTV2OutputCrosspointID> RouteInto(NTV2InputCrosspointID _input);
Setting<NTV2HDMIV2Mode> HdmiRasterMode();
Setting<NTV2ReferenceSource> Reference();
Setting<NTV2EveryFrameTaskMode> TaskMode();
Setting<bool> WatchdogEnabled(UWord _pair);
Setting<ULWord> WatchdogTimeout();

Setting<NTV2MixerKeyerInputControl> MixerForeground(UWord _mixer);
Setting<NTV2MixerKeyerInputControl> MixerBackground(UWord _mixer);
Setting<NTV2MixerKeyerMode> MixerMode(UWord _mixer);
Setting<ULWord> MixerCoefficient(UWord _mixer);

Setting<bool> ChannelEnabled(NTV2Channel _store);
Setting<NTV2Mode> ModeOf(NTV2Channel _store);
Setting<NTV2VideoFormat> VideoFormatOf(NTV2Channel _store);
Setting<NTV2FrameBufferFormat> PixelFormatOf(NTV2Channel _store);
Setting<NTV2VANCMode> VancModeOf(NTV2Channel _store);
Setting<NTV2VANCDataShiftMode> VancShiftOf(NTV2Channel _store);
Setting<bool> Squares(NTV2Channel _store);
Setting<bool> Interleave(NTV2Channel _store);
Setting<bool> QuadQuadFrames(NTV2Channel _store);
Setting<bool> QuadQuadSquares(NTV2Channel _store);

Setting<bool> LevelBToLevelA(UWord _input);

Setting<int> HorizontalOffsetOf(UWord _output);
Setting<int> VerticalOffsetOf(UWord _output);
Setting<bool> LevelAToLevelB(UWord _output);
Setting<bool> RgbLevelA(UWord _output);
Setting<NTV2Standard> OutputStandardOf(UWord _output);
Setting<NTV2AudioSystem> AudioSystemOfOutput(NTV2Channel _output);
Setting<NTV2AudioSystem> Stream2AudioSystemOfOutput(NTV2Channel _output);
Setting<bool> EmbeddedAudioOf(NTV2Channel _output);
Setting<bool> Link6G(NTV2Channel _output);
Setting<bool> Link12G(NTV2Channel _output);

Setting<NTV2Standard> HdmiStandard();
Setting<NTV2FrameRate> HdmiFrameRate();
Setting<NTV2LHIHDMIColorSpace> HdmiColorSpace();
Setting<NTV2HDMIAudioChannels> HdmiAudioChannels();
// The eight channels that the HDMI output plays, and their audio system.
using HdmiAudio = std::pair<NTV2AudioChannelOctet, NTV2AudioSystem>;
Setting<HdmiAudio> HdmiAudioSource();
Setting<bool> DownConverterRgb();

Setting<ULWord> AudioChannelsOf(NTV2AudioSystem _system);
Setting<NTV2AudioRate> AudioRateOf(NTV2AudioSystem _system);
Setting<NTV2AudioBufferSize> AudioBufferSizeOf(NTV2AudioSystem _system);
Setting<NTV2AudioLoopBack> AudioLoopBackOf(NTV2AudioSystem _system);
// Where an audio system takes its samples from, and for embedded audio, from which input.
using AudioInput = std::pair<NTV2AudioSource, NTV2EmbeddedAudioInput>;
Setting<AudioInput> AudioInputOf(NTV2AudioSystem _system);

}  // namespace kx
