/*
 * Lets a test set up simulated boards, plug and record their connectors, move simulated time and
 * inject faults. The methods open a World::Visit on the shared World and then work on its studio
 * or its call log. Step, Advance and StepWhenWaiting move time through World::AdvanceTo, while the
 * waiting methods hand World::Await a condition and return its result. A test that must keep pace
 * with a thread uses StepWhenWaiting, which waits for the thread before each step and after the
 * last.
 */
#include "ntv2sim/rig.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "boards/signal_flow.h"
#include "boards/world.h"

namespace ntv2sim {
namespace {

constexpr std::chrono::seconds kPatience{30};

// Gives the connector back so that the check can stand inside the call that uses it. A board
// number out of range throws from at(), a connector that the board lacks from here.
Connector CheckedInput(const Studio& _studio, Connector _input) {
    if (!_studio.boards.at(_input.board).HasInput(_input)) throw std::out_of_range("the board has no such input");
    return _input;
}

Connector CheckedOutput(const Studio& _studio, Connector _output) {
    if (!_studio.boards.at(_output.board).HasOutput(_output)) throw std::out_of_range("the board has no such output");
    return _output;
}

Channel& ChannelOf(Studio& _studio, ChannelId _channel) {
    return _studio.boards.at(_channel.board).channels.at(_channel.channel);
}

// The length of a step: a frame of the fastest channel that circulates, or else of the fastest generator.
Time StepPeriod(const Studio& _studio) {
    // The maximum stands for none found. With channels of 40 ms and 20 ms circulating, a step is
    // 20 ms, whatever the generators do.
    Time channels = Time::max();
    for (const Board& board : _studio.boards) {
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            if (board.channels[channel].IsCirculating()) channels = std::min(channels, board.Period(channel));
        }
    }
    Time generators = Time::max();
    for (const auto& [input, plug] : _studio.plugs) {
        if (const auto* generator = std::get_if<RunningGenerator>(&plug)) {
            generators = std::min(generators, generator->Period());
        }
    }
    if (channels != Time::max()) return channels;
    // With neither, board 0's first channel sets the pace, so at least one board must exist by
    // then.
    return generators != Time::max() ? generators : _studio.boards.at(0).Period(0);
}

// Goes to the next whole multiple of the period, which is later than now even on a boundary: with
// a period of 40 ms, 50 becomes 80 and 80 becomes 120.
void StepOnce(World& _world, Time _period) {
    _world.AdvanceTo(_world.studio.now - _world.studio.now % _period + _period);
}

}  // namespace

Rig::Rig(Clock _clock) : m_world(std::make_shared<World>(_clock)) {
    World::Install(m_world);
}

Rig::~Rig() {
    const World::Visit visit(*m_world);
    m_world->dismantled = true;
    // A generator may refer to a test's variables.
    m_world->studio.plugs.clear();
}

int Rig::AddBoard(NTV2DeviceID _model, const std::string& _identifier) {
    const World::Visit visit(*m_world);
    return m_world->AddBoard(_model, _identifier);
}

// Plugs are keyed by input: a new cable replaces whatever cable or generator the input had, while
// one output may feed many inputs. Both connectors are checked before the plug changes.
void Rig::Cable(Connector _output, Connector _input) {
    const World::Visit visit(*m_world);
    Studio& studio = m_world->studio;
    studio.plugs.insert_or_assign(CheckedInput(studio, _input), CheckedOutput(studio, _output));
}

void Rig::Generate(Connector _input, Generator _generator) {
    const World::Visit visit(*m_world);
    Studio& studio = m_world->studio;
    studio.plugs.insert_or_assign(CheckedInput(studio, _input), RunningGenerator(std::move(_generator), studio.now));
}

void Rig::GenerateSquares(Connector _first, const Generator& _generator) {
    const World::Visit visit(*m_world);
    Studio& studio = m_world->studio;
    // With _first at index 1, inputs 1 to 4 carry squares 0 to 3, each from its own copy of the
    // generator.
    for (int square = 0; square < 4; ++square) {
        const Connector input = CheckedInput(studio, {_first.kind, _first.index + square, _first.board});
        studio.plugs.insert_or_assign(input, RunningGenerator(_generator, studio.now, {{Division::Squares, square}}));
    }
}

void Rig::GenerateInterleaved(Connector _first, const Generator& _generator) {
    if (RasterOf(_generator.format).doublings != 1) throw std::invalid_argument("only 4K is interleaved over links");
    const World::Visit visit(*m_world);
    Studio& studio = m_world->studio;
    for (int link = 0; link < 4; ++link) {
        const Connector input = CheckedInput(studio, {_first.kind, _first.index + link, _first.board});
        studio.plugs.insert_or_assign(input, RunningGenerator(_generator, studio.now, {{Division::Interleave, link}}));
    }
}

void Rig::Unplug(Connector _input) {
    const World::Visit visit(*m_world);
    m_world->studio.plugs.erase(CheckedInput(m_world->studio, _input));
}

// Recording anew drops frames not yet taken, as the recorder is replaced whole.
void Rig::Record(Connector _output, size_t _limit) {
    const World::Visit visit(*m_world);
    m_world->studio.recorders[CheckedOutput(m_world->studio, _output)] = {_limit, {}};
}

std::vector<Frame> Rig::TakeRecorded(Connector _output) {
    const World::Visit visit(*m_world);
    // Only the frames are taken: the recorder stays with its limit and goes on from empty. An
    // output that was never recorded throws from at().
    std::deque<Frame> frames = std::exchange(m_world->studio.recorders.at(_output).frames, {});
    return {std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end())};
}

std::optional<Frame> Rig::Look(Connector _output) {
    const World::Visit visit(*m_world);
    return SignalFlow(m_world->studio).Leaving(CheckedOutput(m_world->studio, _output));
}

BoardState Rig::State(int _board) {
    const World::Visit visit(*m_world);
    return m_world->studio.boards.at(_board).state;
}

NetworkState Rig::Network(int _board) {
    const World::Visit visit(*m_world);
    return m_world->studio.boards.at(_board).network;
}

void Rig::Change(const std::function<void(BoardState&)>& _change, int _board) {
    const World::Visit visit(*m_world);
    _change(m_world->studio.boards.at(_board).state);
}

NTV2VideoFormat Rig::VideoFormat(ChannelId _channel) {
    const World::Visit visit(*m_world);
    return m_world->studio.boards.at(_channel.board).Format(_channel.channel);
}

ChannelStatus Rig::Status(ChannelId _channel) {
    const World::Visit visit(*m_world);
    return m_world->studio.boards.at(_channel.board).Reached(_channel.channel).Status();
}

NTV2_RP188 Rig::OutputTimecode(NTV2TCIndex _slot, int _board) {
    const World::Visit visit(*m_world);
    return m_world->studio.boards.at(_board).outputTimecodes.at(_slot);
}

std::vector<std::string> Rig::Misuses() {
    const World::Visit visit(*m_world);
    return m_world->calls.Misuses();
}

void Rig::SetClock(Clock _clock) {
    const World::Visit visit(*m_world);
    m_world->SetClock(_clock);
}

void Rig::MovePictures(bool _move) {
    const World::Visit visit(*m_world);
    m_world->movePictures = _move;
}

void Rig::Step(int _frames) {
    const World::Visit visit(*m_world);
    for (int i = 0; i < _frames; ++i) {
        // The period is worked out anew for each step, as a channel may start or stop circulating
        // in between.
        StepOnce(*m_world, StepPeriod(m_world->studio));
    }
}

void Rig::Advance(std::chrono::milliseconds _time) {
    const World::Visit visit(*m_world);
    // Aims at exactly this time, on a frame boundary or not; the next Step returns to a whole
    // multiple of its period.
    m_world->AdvanceTo(m_world->studio.now + _time);
}

// Moves time only once the channel is awaited, so that its thread misses no interrupt. Gives false
// as soon as a wait fails, with the steps already made left standing.
bool Rig::StepWhenWaiting(ChannelId _channel, int _frames) {
    const World::Visit visit(*m_world);
    const Channel& channel = ChannelOf(m_world->studio, _channel);
    const Board& board = m_world->studio.boards.at(_channel.board);
    const auto waiting = [&] { return m_world->Await([&] { return channel.IsAwaited(); }, kPatience); };
    // Field by field, so that the thread sees each interrupt of an interlaced picture on its own.
    for (int done = 0; done < _frames; ++done) {
        // With 40 ms frames and 20 ms interrupts from time 0, the steps go to 20 and 40, and only
        // 40 ends the frame. Begun in mid-frame, the first frame is just what is left of it.
        do {
            if (!waiting()) return false;
            StepOnce(*m_world, board.InterruptPeriod(_channel.channel));
        } while (m_world->studio.now % board.Period(_channel.channel) != Time::zero());
    }
    // Waits until the thread has dealt with the last interrupt and is waiting again; for 0 frames
    // this is all that happens.
    return waiting();
}

bool Rig::WaitUntilWaiting(ChannelId _channel) {
    return StepWhenWaiting(_channel, 0);
}

bool Rig::WaitForTransfers(ChannelId _channel, uint64_t _total) {
    return WaitForStatus(_channel, [=](const ChannelStatus& _status) { return _status.transfers >= _total; });
}

bool Rig::WaitForStatus(ChannelId _channel, const std::function<bool(const ChannelStatus&)>& _condition) {
    const World::Visit visit(*m_world);
    const Board& board = m_world->studio.boards.at(_channel.board);
    // The status is taken afresh at each look, so _condition may run many times.
    return m_world->Await([&] { return _condition(board.Reached(_channel.channel).Status()); }, kPatience);
}

bool Rig::WaitForCalls(const std::string& _name, uint64_t _total) {
    const World::Visit visit(*m_world);
    return m_world->Await([&] { return m_world->calls.Count(_name) >= _total; }, kPatience);
}

void Rig::FailOnce(const std::string& _name, int _nth) {
    const World::Visit visit(*m_world);
    m_world->calls.FailOnce(_name, _nth);
}

// Goes with WaitUntilHeld and Release: arm the hold, wait until a call is caught, act, then let it
// go.
void Rig::HoldOnce(const std::string& _name, int _nth) {
    const World::Visit visit(*m_world);
    m_world->calls.HoldOnce(_name, _nth);
}

bool Rig::WaitUntilHeld() {
    const World::Visit visit(*m_world);
    return m_world->Await([&] { return m_world->calls.IsHolding(); }, kPatience);
}

void Rig::Release() {
    const World::Visit visit(*m_world);
    m_world->calls.Release();
    // Comes after the release, so that whoever looks again on this change finds the hold gone.
    m_world->NoteChange();
}

void Rig::FailAlways(const std::string& _name) {
    const World::Visit visit(*m_world);
    m_world->calls.FailAlways(_name);
}

void Rig::ClearFaults() {
    const World::Visit visit(*m_world);
    m_world->calls.ClearFaults();
}

uint64_t Rig::CallCount(const std::string& _name) {
    const World::Visit visit(*m_world);
    return m_world->calls.Count(_name);
}

void Rig::StartTrace(bool _callerOnly) {
    const World::Visit visit(*m_world);
    m_world->calls.StartTrace(_callerOnly);
}

std::vector<TracedCall> Rig::StopTrace() {
    const World::Visit visit(*m_world);
    return m_world->calls.StopTrace();
}

}  // namespace ntv2sim
