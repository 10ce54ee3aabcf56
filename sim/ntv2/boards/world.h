// All that a rig is, behind one lock, and the clock that moves it. There is no thread: whoever enters first catches
// up with real time, and whoever waits for an interrupt makes it happen. So an idle rig costs nothing, and the DLL
// can be unloaded at any time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "boards/buffer_pool.h"
#include "boards/call_log.h"
#include "boards/studio.h"
#include "boards/sync.h"

namespace ntv2sim {

class World {
public:
    // Holds the lock, which every member but the static ones needs.
    class Visit {
    public:
        explicit Visit(World& _world);
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        ~Visit();

    private:
        World& m_world;
    };

    explicit World(Clock _clock) { SetClock(_clock); }

    // The world that the scanner sees: that of the newest living rig, or else the default one.
    static std::shared_ptr<World> Current();
    static void Install(const std::shared_ptr<World>& _world);

    int AddBoard(NTV2DeviceID _model, const std::string& _identifier);

    Clock GetClock() const { return m_clock; }
    void SetClock(Clock _clock);
    void AdvanceTo(Time _time);
    // Tells the free-running clock that a channel has filled or drained its ring.
    void NoteTransfer(Channel& _channel, Circulation& _engine);

    // The waits give up the lock meanwhile, and answer false when their time is over.
    bool AwaitInterrupt(Interrupt& _interrupt, uint64_t _seen);
    // The SDK's wait on a handle without a subscription: a sleep of its timeout, through which the boards run on. On
    // a stepped clock it counts as a wait for _interrupt, so that a test can step the board through it.
    void SleepThrough(Interrupt& _interrupt);
    bool Await(const std::function<bool()>& _condition, std::chrono::nanoseconds _limit);
    // Wakes those who await a condition that was changed by other means than the clock.
    void NoteChange() { m_changed.WakeAll(); }

    Studio studio;
    CallLog calls;
    const std::shared_ptr<BufferPool> pool = std::make_shared<BufferPool>();
    bool movePictures = true;
    std::atomic<bool> dismantled = false;

private:
    void CatchUp();
    bool MayRunOn();
    void Sleep(Condition& _condition, RealTime _deadline);

    Mutex m_mutex;
    Condition m_interrupted;
    Condition m_changed;
    Clock m_clock = Clock::Stepped;
    // The real moment at which the studio's time was 0.
    RealTime m_origin;
};

}  // namespace ntv2sim
