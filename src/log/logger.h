// The module's one logger. Any thread may write; use KX_LOG from "log/log.h".
//
// It is at work between Start and Stop, which belong to the module's first lock and last unlock. So its thread is
// joined and the library is called and freed outside the loader lock, and nothing is left to do at unload.
#pragma once

#include <atomic>
#include <memory>

#include "base/lock.h"
#include "base/never_destroyed.h"
#include "log/trace_record.h"

namespace kx {

class MLog_P7_ST {
public:
    static constexpr DWORD kWatchPeriodMs = 5000;

    static MLog_P7_ST& Instance() noexcept {
        static const NeverDestroyed<MLog_P7_ST> logger;
        return *logger;
    }

    // Binds the library, opens the log when "log.modules" selects this module, and follows that setting from then on.
    // Without the library nothing is logged. Start and Stop may be repeated, but must not run at the same time.
    void Start(DWORD _watchPeriodMs = kWatchPeriodMs) noexcept;

    // Ends the watcher, closes the log and frees the library.
    void Stop() noexcept;

    bool IsOpen() const noexcept { return m_open.load(std::memory_order_relaxed); }

    // False when the log is closed, or is being opened or closed: a lost line is better than a late frame.
    template <class... Args>
    bool Write(LogLevel _level, int _line, const char* _file, const char* _function, const wchar_t* _format,
               Args... _args) noexcept {
        const RecordUse use(*this);
        if (use.Get() == nullptr) return false;
        use.Get()->Add(_level, _line, _file, _function, _format, _args...);
        return true;
    }

private:
    friend class NeverDestroyed<MLog_P7_ST>;
    struct Binding;

    // Keeps the log open for one line, if that needs no waiting, and puts the thread's last error back afterwards.
    class RecordUse {
    public:
        explicit RecordUse(MLog_P7_ST& _logger) noexcept;
        RecordUse(const RecordUse&) = delete;
        RecordUse& operator=(const RecordUse&) = delete;
        ~RecordUse();

        const TraceRecord* Get() const noexcept { return m_locked ? m_logger.m_record.get() : nullptr; }

    private:
        MLog_P7_ST& m_logger;
        DWORD m_lastError;
        bool m_locked;
    };

    MLog_P7_ST() noexcept;
    ~MLog_P7_ST();

    // These three run on the starting thread, then on the watcher, then on the stopping thread: never on two at once.
    void FollowSettings() noexcept;
    void Init();
    void Close() noexcept;

    std::unique_ptr<TraceRecord> Exchange(std::unique_ptr<TraceRecord> _record) noexcept;

    std::atomic<bool> m_open{false};
    CSRWLock m_lock;  // Shared while a line is written, exclusive while m_record is replaced.
    std::unique_ptr<TraceRecord> m_record;
    std::unique_ptr<Binding> m_binding;
};

}  // namespace kx
