#include "boards/world.h"

#include <algorithm>
#include <mutex>

#include "ntv2utils.h"

namespace ntv2sim {
namespace {

using namespace std::chrono_literals;

constexpr auto kInterruptTimeout = 68ms;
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

std::shared_ptr<World> MakeDefaultWorld() {
    auto world = std::make_shared<World>(Clock::RealTime);
    world->AddBoard(DEVICE_ID_CORVID88, {});
    for (int output = 1; output < kMaxChannels; output += 2) {
        world->studio.plugs.emplace(Sdi(output + 1), Sdi(output));
    }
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

int World::AddBoard(NTV2DeviceID _model, const std::string& _identifier) {
    const int index = static_cast<int>(studio.boards.size());
    Board& board = studio.boards.emplace_back();
    board.model = _model;
    board.index = index;
    board.identifier = _identifier.empty() ? NTV2DeviceIDToString(_model) + " - " + std::to_string(index) : _identifier;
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

void World::NoteTransfer(Channel& _channel) {
    _channel.ring.CountTransfer();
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
            AdvanceTo(studio.NextInterrupt());
        } else if (RealNow() < deadline) {
            Sleep(m_interrupted, deadline);
        } else {
            --_interrupt.waiters;
            return false;
        }
    }
    return true;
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
            if (next % board.Period(index) == Time::zero() && channel.ring.WouldDrop() && !channel.IsAwaited()) {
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
