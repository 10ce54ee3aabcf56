#include "boards/world.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "ntv2devicefeatures.h"
#include "ntv2utils.h"
#include "values/model_table.h"

namespace ntv2sim {
namespace {

using namespace std::chrono_literals;

// AJA's SDK waits this long for an interrupt: the default of its Windows interface's WaitForInterrupt.
constexpr auto kInterruptTimeout = 50ms;
// What AJA's Windows interface sleeps where it has no event to wait on.
constexpr Time kSleepWithoutEvent = 50ms;
constexpr auto kLongestHold = 1s;
// After a longer absence only this much at each end of it is played out frame by frame.
constexpr Time kLongestReplay = 5s;

RealTime RealNow() {
    return std::chrono::steady_clock::now();
}

// By way of seconds as a double: the exact ratio would overflow after a few years.
template <typename To, typename From>
To Convert(From _time) {
    return std::chrono::round<To>(std::chrono::duration<double>(_time));
}

constexpr const char* kBoardsSetting = "NTV2SIM_BOARDS";
constexpr const char* kCablesSetting = "NTV2SIM_CABLES";
constexpr const char* kSignalsSetting = "NTV2SIM_SIGNALS";
constexpr const char* kDefaultCables = "1-2 3-4 5-6 7-8";

// The setting is for people, so what it gets wrong is said, and the rest of it still counts.
void Complain(const std::string& _setting, const std::string& _what) {
    std::fprintf(stderr, "ntv2_sim: %s: %s\n", _setting.c_str(), _what.c_str());
}

bool SameName(std::string_view _one, std::string_view _other) {
    return std::ranges::equal(_one, _other,
                              [](unsigned char _a, unsigned char _b) { return std::tolower(_a) == std::tolower(_b); });
}

// The non-empty parts between separators, without the spaces around them.
std::vector<std::string> Split(const std::string& _text, const char* _separators) {
    std::vector<std::string> split;
    for (size_t at = 0; at < _text.size();) {
        const size_t end = std::min(_text.find_first_of(_separators, at), _text.size());
        const size_t first = _text.find_first_not_of(' ', at);
        if (first < end) split.push_back(_text.substr(first, _text.find_last_not_of(' ', end - 1) - first + 1));
        at = end + 1;
    }
    return split;
}

void AddBoards(World& _world, const char* _names) {
    const std::vector<Model> models = RealModels();
    for (const std::string& name : Split(_names, ",")) {
        const auto model =
            std::ranges::find_if(models, [&](const Model& _model) { return SameName(_model.name, name); });
        if (model != models.end()) {
            _world.AddBoard(model->id, {});
            continue;
        }
        std::string complaint = "no model is called \"" + name + "\"; there are ";
        for (const Model& each : models) complaint.append(each.name).append(&each == &models.back() ? "" : ", ");
        Complain(kBoardsSetting, complaint);
    }
}

// "3" is SDI 3 of the first board, "1:3" that of the second.
std::optional<Connector> SdiNamed(const std::string& _text) {
    int board = 0;
    int number = 0;
    char separator = 0;
    std::istringstream text(_text);
    if (_text.find(':') != std::string::npos && !(text >> board >> separator)) return std::nullopt;
    if (!(text >> number) || !text.eof() || board < 0 || number < 1 || number > kMaxChannels) return std::nullopt;
    return Sdi(number, board);
}

void AddCables(World& _world, const char* _pairs) {
    for (const std::string& pair : Split(_pairs, ", ")) {
        const size_t dash = pair.find('-');
        const auto output = SdiNamed(pair.substr(0, dash));
        const auto input = dash == std::string::npos ? std::nullopt : SdiNamed(pair.substr(dash + 1));
        if (output && input) {
            _world.studio.plugs.insert_or_assign(*input, *output);
        } else {
            Complain(kCablesSetting, "\"" + pair + "\" is no output-input pair such as 1-2 or 4-1:4");
        }
    }
}

// A generator of 1080i at 59.94 on each input, in place of a cable.
void AddSignals(World& _world, const char* _inputs) {
    for (const std::string& name : Split(_inputs, ", ")) {
        if (const auto input = SdiNamed(name)) {
            _world.studio.plugs.insert_or_assign(
                *input, RunningGenerator(Generator{.format = NTV2_FORMAT_1080i_5994}, _world.studio.now));
        } else {
            Complain(kSignalsSetting, "\"" + name + "\" is no input such as 2 or 1:3");
        }
    }
}

// What a process finds that builds no rig. Three settings, read once, may change it: see docs/rig.md.
std::shared_ptr<World> MakeDefaultWorld() {
    auto world = std::make_shared<World>(Clock::RealTime);
    const char* boards = std::getenv(kBoardsSetting);
    const char* cables = std::getenv(kCablesSetting);
    AddBoards(*world, boards ? boards : "Corvid88");
    AddCables(*world, cables ? cables : kDefaultCables);
    if (const char* signals = std::getenv(kSignalsSetting)) AddSignals(*world, signals);
    return world;
}

struct Worlds {
    Mutex mutex;
    std::weak_ptr<World> installed;
    std::shared_ptr<World> fallback;
};

Worlds& TheWorlds() {
    static Worlds worlds;
    return worlds;
}

}  // namespace

World::Visit::Visit(World& _world) : m_world(_world) {
    std::unique_lock lock(m_world.m_mutex);
    m_world.CatchUp();
    lock.release();
}

World::Visit::~Visit() {
    m_world.m_changed.WakeAll();
    m_world.m_mutex.unlock();
}

std::shared_ptr<World> World::Current() {
    Worlds& worlds = TheWorlds();
    const std::lock_guard lock(worlds.mutex);
    if (auto world = worlds.installed.lock(); world && !world->dismantled) return world;
    if (!worlds.fallback) worlds.fallback = MakeDefaultWorld();
    return worlds.fallback;
}

void World::Install(const std::shared_ptr<World>& _world) {
    Worlds& worlds = TheWorlds();
    const std::lock_guard lock(worlds.mutex);
    worlds.installed = _world;
}

BoardState PowerOnState(NTV2DeviceID _model) {
    BoardState state;
    if (NTV2DeviceCanDoStackedAudio(_model)) {
        for (AudioSystemState& system : state.audio) system.bufferSize = NTV2_AUDIO_BUFFER_SIZE_4MB;
    }
    return state;
}

int World::AddBoard(NTV2DeviceID _model, const std::string& _identifier) {
    const int index = static_cast<int>(studio.boards.size());
    Board& board = studio.boards.emplace_back();
    board.model = _model;
    board.index = index;
    board.identifier = _identifier.empty() ? NTV2DeviceIDToString(_model) + " - " + std::to_string(index) : _identifier;
    board.state = PowerOnState(_model);
    return index;
}

void World::SetClock(Clock _clock) {
    m_clock = _clock;
    m_origin = RealNow() - Convert<RealTime::duration>(studio.now);
    m_interrupted.WakeAll();
}

void World::AdvanceTo(Time _time) {
    bool interrupted = false;
    while (studio.NextInterrupt() <= _time) {
        studio.Interrupt();
        interrupted = true;
    }
    studio.now = std::max(studio.now, _time);
    if (interrupted) {
        m_interrupted.WakeAll();
        m_changed.WakeAll();
    }
}

void World::NoteTransfer(Channel& _channel, Circulation& _engine) {
    _engine.CountTransfer();
    _channel.holdingSince.reset();
    if (m_clock == Clock::FreeRunning) m_interrupted.WakeAll();
}

bool World::AwaitInterrupt(Interrupt& _interrupt, uint64_t _seen) {
    if (_interrupt.count != _seen) return true;
    ++_interrupt.waiters;
    m_changed.WakeAll();
    const RealTime deadline = RealNow() + kInterruptTimeout;
    // An input without a signal has no interrupt, and must not send the free-running clock on for ever.
    const Time horizon = studio.now + kInterruptTimeout;
    while (_interrupt.count == _seen) {
        if (m_clock == Clock::FreeRunning && studio.now < horizon && MayRunOn()) {
            // An interrupt further off than the wait's timeout is not waited for, as on a board.
            AdvanceTo(std::min(horizon, studio.NextInterrupt()));
        } else if (RealNow() < deadline) {
            Sleep(m_interrupted, deadline);
        } else {
            --_interrupt.waiters;
            return false;
        }
    }
    return true;
}

void World::SleepThrough(Interrupt& _interrupt) {
    const Time end = studio.now + kSleepWithoutEvent;
    // A stepped clock that nobody moves ends the sleep in real time.
    RealTime deadline = RealNow() + kInterruptTimeout;
    uint64_t seen = _interrupt.count;
    ++_interrupt.waiters;
    m_changed.WakeAll();
    while (studio.now < end) {
        if (m_clock == Clock::FreeRunning && MayRunOn()) {
            AdvanceTo(std::min(end, studio.NextInterrupt()));
        } else if (RealNow() < deadline) {
            Sleep(m_interrupted, deadline);
        } else {
            break;
        }
        // Each interrupt ends the waits that it answers; the sleep waits on, as long again as the test may take.
        if (_interrupt.count != seen && studio.now < end) {
            seen = _interrupt.count;
            ++_interrupt.waiters;
            m_changed.WakeAll();
            deadline = RealNow() + kInterruptTimeout;
        }
    }
    if (_interrupt.count == seen && _interrupt.waiters > 0) --_interrupt.waiters;
}

bool World::Await(const std::function<bool()>& _condition, std::chrono::nanoseconds _limit) {
    const RealTime deadline = RealNow() + _limit;
    while (!_condition()) {
        if (RealNow() >= deadline) return false;
        Sleep(m_changed, deadline);
    }
    return true;
}

void World::CatchUp() {
    if (m_clock != Clock::RealTime) return;
    const Time target = Convert<Time>(RealNow() - m_origin);
    if (target - studio.now > 2 * kLongestReplay) {
        AdvanceTo(studio.now + kLongestReplay);
        studio.Skip(target - kLongestReplay - studio.now);
    }
    AdvanceTo(target);
}

bool World::MayRunOn() {
    const Time next = studio.NextInterrupt();
    bool held = false;
    for (Board& board : studio.boards) {
        for (int index = 0; index < kMaxChannels; ++index) {
            Channel& channel = board.channels[index];
            // A channel whose thread waits has done what it wants to do before the next frame.
            if (next % board.Period(index) == Time::zero() && board.Reached(index).WouldDrop() &&
                !channel.IsAwaited()) {
                const RealTime since = channel.holdingSince.value_or(RealNow());
                channel.holdingSince = since;
                held = held || RealNow() - since < kLongestHold;
            }
        }
    }
    return !held;
}

void World::Sleep(Condition& _condition, RealTime _deadline) {
    if (m_clock == Clock::RealTime) {
        _deadline = std::min(_deadline, m_origin + Convert<RealTime::duration>(studio.NextInterrupt()));
    }
    _condition.WaitFor(m_mutex, _deadline - RealNow());
    CatchUp();
}

}  // namespace ntv2sim
