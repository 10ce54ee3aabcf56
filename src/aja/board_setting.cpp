#include "aja/board_setting.h"

#include <tuple>

#include "aja/setup_lock.h"
#include "base/format.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {
namespace {

constexpr size_t kSettings = static_cast<size_t>(BoardSetting::Count);
// Others hold the record's mutex only for a few board calls, so a holder that keeps it longer has stalled. A start then
// fails as one beside a stalled start does, and a stop leaves the value on the board.
constexpr DWORD kLongestStartWaitMs = 1000;
constexpr DWORD kLongestReleaseWaitMs = 1000;
constexpr size_t kUsers = 8;  // by channel
static_assert(NTV2_MAX_NUM_CHANNELS <= kUsers);

// The number changes with the record's layout, so that modules of two versions keep records of their own; the size
// below is checked so that no change of layout goes unnoticed.
std::wstring RecordName(const ChannelName& _name) {
    return _name.WithBoardIndex(Format(L"Kestrix.AJA2.BoardSettings4-%ws", _name.boardIdentifier));
}

bool IsAlive(DWORD _process) {
    if (_process == GetCurrentProcessId()) return true;
    const CSmartHandle process(OpenProcess(SYNCHRONIZE, FALSE, _process));
    return LivesAsOpened(process.Get(), process ? ERROR_SUCCESS : GetLastError());
}

// Any process of the desktop may write the record, so a saved value reaches the board only when it is one of its
// setting's: the SDK's enumerations are narrower than the number that stands for them, and a board takes what it is
// given. A time-out is any number of ticks.
bool IsValueOf(BoardSetting _setting, ULWord _value) {
    if (!RuleOf(_setting).boardValue) return false;  // what has no value of the board's saves none
    if (_setting >= BoardSetting::AudioRate) return _value < static_cast<ULWord>(NTV2_AUDIO_RATE_INVALID);
    if (_setting >= BoardSetting::AudioChannels) return _value == 6 || _value == 8 || _value == 16;
    switch (_setting) {
    case BoardSetting::TaskMode: return _value <= static_cast<ULWord>(NTV2_OEM_TASKS);
    case BoardSetting::Watchdog12:
    case BoardSetting::Watchdog34: return _value <= 1;
    case BoardSetting::WatchdogTimeout: return true;
    case BoardSetting::HdmiRasterMode: return _value < static_cast<ULWord>(NTV2_HDMI_V2_MODE_INVALID);
    case BoardSetting::Reference: return _value < static_cast<ULWord>(NTV2_REFERENCE_INVALID);
    case BoardSetting::HdmiLine: return _value < static_cast<ULWord>(NTV2_OUTPUT_CROSSPOINT_INVALID);
    default: return false;
    }
}

// What the log calls the setting.
std::wstring NameOf(size_t _setting) {
    const auto setting = static_cast<BoardSetting>(_setting);
    const auto ofSystem = [&](BoardSetting _first, const wchar_t* _what) {
        return Format(L"%ws of audio system %d", _what, static_cast<int>(setting) - static_cast<int>(_first) + 1);
    };
    if (setting >= BoardSetting::Network) return L"ST 2110 network";
    if (setting >= BoardSetting::AudioSystemPlayout) return ofSystem(BoardSetting::AudioSystemPlayout, L"playout");
    if (setting >= BoardSetting::AudioRate) return ofSystem(BoardSetting::AudioRate, L"rate");
    if (setting >= BoardSetting::AudioChannels) return ofSystem(BoardSetting::AudioChannels, L"channel count");
    switch (setting) {
    case BoardSetting::TaskMode: return L"task mode";
    case BoardSetting::Watchdog12: return L"relay watchdog of SDI 1 and 2";
    case BoardSetting::Watchdog34: return L"relay watchdog of SDI 3 and 4";
    case BoardSetting::WatchdogTimeout: return L"relay watchdog's time-out";
    case BoardSetting::HdmiRasterMode: return L"HDMI raster mode";
    case BoardSetting::Reference: return L"reference";
    case BoardSetting::HdmiLine: return L"HDMI line";
    default: return L"LTC outputs";
    }
}

bool KeepsTheRunningValue(BoardSetting _setting) {
    const BoardSettingRule& rule = RuleOf(_setting);
    return rule.boardValue &&
           (rule.whileShared == WhileShared::FirstStays || rule.whileShared == WhileShared::OneHolder);
}

// A start that finds the record held for longer is refused before it has changed the setting.
SetupLock LockForStart(const std::wstring& _mutexName, const ChannelName& _board, HANDLE _abort) {
    return {_mutexName.c_str(), _abort, kLongestStartWaitMs, [&] {
                return Format(L"(%ws) - another process holds the board's record: the board is BUSY",
                              _board.deviceName.c_str());
            }};
}

}  // namespace

// A process that this one may not open, such as one that runs elevated, lives.
bool LivesAsOpened(HANDLE _opened, DWORD _openError) noexcept {
    if (!_opened) return _openError == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(_opened, 0) == WAIT_TIMEOUT;
}

// A new mapping is all zeros: nobody relies on anything and nothing is saved.
struct SharedSetting::Record {
    struct Setting {
        DWORD users[kUsers];  // by channel: the process that relies on the setting, 0 for none
        ULWord saved;
        BOOL isSaved;
    };
    Setting settings[kSettings];
};

void SharedSetting::View::operator()(Record* _record) const noexcept {
    UnmapViewOfFile(_record);
}

std::pair<CSmartHandle, std::unique_ptr<SharedSetting::Record, SharedSetting::View>> SharedSetting::OpenRecord(
    const BoardChannel& _board) {
    static_assert(sizeof(Record) == 1320, "a new layout needs a new name");
    const std::wstring name = RecordName(_board.name);
    CSmartHandle mapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Record), name.c_str()));
    if (!mapping) Throw(LastErrorResult());
    std::unique_ptr<Record, View> record(
        static_cast<Record*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(Record))));
    if (!record) Throw(LastErrorResult());
    return {std::move(mapping), std::move(record)};
}

bool SharedSetting::UnlessReliedOn(const BoardChannel& _board, BoardSetting _setting,
                                   const std::function<void()>& _change, HANDLE _abort) {
    auto [mapping, record] = OpenRecord(_board);
    const SetupLock lock = LockForStart(RecordName(_board.name) + L".Mutex", _board.name, _abort);
    if (OthersRely(*record, static_cast<size_t>(_setting), _board)) return false;
    _change();
    return true;
}

bool SharedSetting::UnlessHeldOrReliedOn(const BoardChannel& _board, BoardSetting _setting,
                                         const std::function<void()>& _change) {
    auto [mapping, record] = OpenRecord(_board);
    std::optional<SetupLock> lock;
    try {
        lock.emplace((RecordName(_board.name) + L".Mutex").c_str(), nullptr, 0);
    } catch (const HResultError& _error) {
        if (_error.Result() != kTimeout) throw;
        return false;
    }
    if (OthersRely(*record, static_cast<size_t>(_setting), _board)) return false;
    _change();
    return true;
}

SharedSetting::SharedSetting(const BoardChannel& _board, BoardSetting _setting, Access _access, ULWord _wanted,
                             HANDLE _abort)
    : m_board(_board),
      m_setting(static_cast<size_t>(_setting)),
      m_access(std::move(_access)),
      m_mutexName(RecordName(_board.name) + L".Mutex") {
    std::tie(m_mapping, m_record) = OpenRecord(_board);

    const SetupLock lock = LockForStart(m_mutexName, _board.name, _abort);
    Record::Setting& setting = m_record->settings[m_setting];
    setting.users[m_board.Channel()] = GetCurrentProcessId();
    m_shared = OthersRely(*m_record, m_setting, m_board);
    if (m_shared && KeepsTheRunningValue(_setting)) {
        // A channel that runs is not disturbed: its value stays, and this start goes on with it.
        const std::optional<ULWord> found = m_access.read();
        m_applied = found == _wanted;
        if (!m_applied && found) {
            KX_LOG(kLogWarning, L"(%ws) - the %ws of the board stays %u for a channel that runs, not %u",
                   _board.name.deviceName.c_str(), NameOf(m_setting).c_str(), *found, _wanted);
        } else if (!m_applied) {
            KX_LOG(kLogWarning, L"(%ws) - the %ws of the board, which it does not tell, stays for a channel that runs",
                   _board.name.deviceName.c_str(), NameOf(m_setting).c_str());
        }
        return;
    }
    // A value that is saved while nobody relies on the setting is that of users who died before they could put it back.
    if (!m_shared) {
        std::optional<ULWord> saved = setting.isSaved ? TakeSaved(*m_record, m_setting, m_board) : std::nullopt;
        if (!saved) saved = m_access.read();
        setting.saved = saved.value_or(0);
        setting.isSaved = saved.has_value();
    }
    if (m_shared && RuleOf(_setting).whileShared == WhileShared::LastWins) {
        const std::optional<ULWord> found = m_access.read();
        if (found != _wanted) m_replaced = found;
    }
    m_applied = m_access.write(_wanted);
    if (!m_applied)
        KX_LOG(kLogError, L"(%ws) - the %ws of the board NOT SET", _board.name.deviceName.c_str(),
               NameOf(m_setting).c_str());
}

// A holder that stalls costs the value's return, not the stop: once this channel's lock is gone, nobody counts its
// entry.
SharedSetting::~SharedSetting() {
    const HRESULT result = ComBoundary([this] {
        const SetupLock lock(m_mutexName.c_str(), nullptr, kLongestReleaseWaitMs);
        Record::Setting& setting = m_record->settings[m_setting];
        setting.users[m_board.Channel()] = 0;
        // The board's value is then the one that stays, also when others still rely on the setting.
        if (m_leaves) {
            setting.isSaved = FALSE;
            return;
        }
        const bool othersRely = OthersRely(*m_record, m_setting, m_board);
        // A start that failed gives back the value of those that still rely on the setting.
        if (othersRely && m_replaced) {
            if (!m_access.write(*m_replaced))
                KX_LOG(kLogError, L"(%ws) - the %ws of the board NOT PUT BACK", m_board.name.deviceName.c_str(),
                       NameOf(m_setting).c_str());
            return;
        }
        if (othersRely || !setting.isSaved) return;
        const std::optional<ULWord> saved = TakeSaved(*m_record, m_setting, m_board);
        if (saved && !m_access.write(*saved)) {
            KX_LOG(kLogError, L"(%ws) - the %ws of the board NOT PUT BACK", m_board.name.deviceName.c_str(),
                   NameOf(m_setting).c_str());
        }
    });
    if (FAILED(result))
        KX_LOG(kLogError, L"(%ws) - the %ws of the board NOT PUT BACK hr=%08X", m_board.name.deviceName.c_str(),
               NameOf(m_setting).c_str(), result);
}

std::optional<ULWord> SharedSetting::TakeSaved(Record& _record, size_t _setting, const BoardChannel& _board) {
    Record::Setting& setting = _record.settings[_setting];
    const ULWord saved = setting.saved;  // read once: another process may write it meanwhile
    setting.isSaved = FALSE;
    if (IsValueOf(static_cast<BoardSetting>(_setting), saved)) return saved;
    KX_LOG(kLogError, L"(%ws) - the %ws of the board has %u saved, which is none of its values: FORGOTTEN",
           _board.name.deviceName.c_str(), NameOf(_setting).c_str(), saved);
    return std::nullopt;
}

bool SharedSetting::OthersRely(Record& _record, size_t _setting, const BoardChannel& _board) {
    bool others = false;
    DWORD(&users)[kUsers] = _record.settings[_setting].users;
    for (size_t index = 0; index < kUsers; ++index) {
        const auto channel = static_cast<NTV2Channel>(index);
        if (users[index] == 0 || channel == _board.Channel()) continue;
        if (IsAlive(users[index]) && AJALocker::IsChannelLocked(_board.name.Sibling(channel))) {
            others = true;
        } else {
            users[index] = 0;
        }
    }
    return others;
}

}  // namespace kx
