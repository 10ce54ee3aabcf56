// A host's thread that plays a few frames round and round, so that making them costs nothing while it is measured.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/host.h"

namespace kx::bench {

class Player {
public:
    using Time = std::chrono::steady_clock::time_point;

    Player(test::Playout _playout, std::vector<test::Frame> _frames)
        : m_playout(std::move(_playout)), m_frames(std::move(_frames)), m_takenAt(m_frames.size()) {
        m_thread = std::thread([this] { Run(); });
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    ~Player() {
        m_playing = false;
        m_thread.join();
    }

    // When the latest put of that frame returned.
    Time TakenAt(size_t _frame) const { return m_takenAt[_frame]; }

private:
    void Run() {
        for (size_t frame = 0; m_playing;) {
            if (m_playout.Put(m_frames[frame].Get()) != S_OK) continue;
            m_takenAt[frame] = std::chrono::steady_clock::now();
            frame = (frame + 1) % m_frames.size();
        }
    }

    test::Playout m_playout;
    std::vector<test::Frame> m_frames;
    std::vector<std::atomic<Time>> m_takenAt;
    std::atomic<bool> m_playing = true;
    std::thread m_thread;
};

}  // namespace kx::bench
