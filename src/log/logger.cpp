#include "log/logger.h"

#include <optional>
#include <utility>

#include "base/format.h"
#include "base/handle.h"
#include "base/numbers.h"
#include "com/error.h"
#include "log/diagnostics.h"
#include "log/log_library.h"
#include "log/settings.h"
#include "log/stopable_thread.h"

namespace kx {
namespace {

constexpr const wchar_t* kCloseLine =
    L"Log is close. Cut here ------------------------------------------------------------------------------";

// Every module of the process that logs holds this mutex while it looks for, makes and shares the channel.
class InitTurn {
public:
    InitTurn()
        : m_mutex(CreateMutexW(nullptr, FALSE, Format(L"_mlogp7_lock_rdrTVaf14_%u", GetCurrentProcessId()).c_str())) {
        WaitForSingleObject(m_mutex.Get(), INFINITE);
    }
    InitTurn(const InitTurn&) = delete;
    InitTurn& operator=(const InitTurn&) = delete;
    ~InitTurn() { ReleaseMutex(m_mutex.Get()); }

private:
    CSmartHandle m_mutex;
};

}  // namespace

// All that Start takes. The watcher comes last, since it uses the rest.
struct MLog_P7_ST::Binding {
    LogLibrary library;
    LogNames names = Log_OwnNames();
    std::optional<MLog_P7_Impl::StopableThread> watcher;
};

MLog_P7_ST::RecordUse::RecordUse(MLog_P7_ST& _logger) noexcept
    : m_logger(_logger), m_lastError(GetLastError()), m_locked(_logger.m_lock.try_lock_shared()) {}

MLog_P7_ST::RecordUse::~RecordUse() {
    if (m_locked) m_logger.m_lock.unlock_shared();
    SetLastError(m_lastError);
}

MLog_P7_ST::MLog_P7_ST() noexcept = default;
MLog_P7_ST::~MLog_P7_ST() = default;

void MLog_P7_ST::Start(DWORD _watchPeriodMs) noexcept {
    if (m_binding) return;
    // The module works as well without a log, so a failure is nobody's concern.
    ComBoundary([&] {
        m_binding = std::make_unique<Binding>();
        if (m_binding->library.HasEntryPoints()) {
            FollowSettings();
            m_binding->watcher.emplace(_watchPeriodMs, [this] { FollowSettings(); });
        }
    });
}

void MLog_P7_ST::Stop() noexcept {
    if (m_binding) {
        m_binding->watcher.reset();
        Close();
        m_binding.reset();
    }
}

// A log that fails to open is still selected and closed at the next pass, and is tried again then.
void MLog_P7_ST::FollowSettings() noexcept {
    ComBoundary([&] {
        if (!Log_ModuleMatches(m_binding->names.module, Log_ReadSetting(L"log.modules"))) {
            Close();
        } else if (!IsOpen()) {
            Init();
        }
    });
}

void MLog_P7_ST::Init() {
    const InitTurn turn;
    if (Str2Bool(Log_ReadSetting(L"log.process_crash"))) m_binding->library.SetCrashHandler();
    if (auto record = TraceRecord::Open(m_binding->library.EntryPoints(), m_binding->names)) {
        // Before other threads can see the record, so that the head is the first line.
        record->AddLaidOut(kLogInfo, __LINE__, __FILE__, "MLog_P7_ST::Init", Diag_LogHead(m_binding->names.module));
        Exchange(std::move(record));
    }
}

void MLog_P7_ST::Close() noexcept {
    if (const auto record = Exchange(nullptr)) record->Add(kLogInfo, 0, "", "", kCloseLine);
}

std::unique_ptr<TraceRecord> MLog_P7_ST::Exchange(std::unique_ptr<TraceRecord> _record) noexcept {
    const CSRWLockGuard guard(m_lock, LockMode::Exclusive);
    m_open = _record != nullptr;
    return std::exchange(m_record, std::move(_record));
}

}  // namespace kx
