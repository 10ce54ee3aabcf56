// The second process of the lock tests. It takes one lock, says so with a byte on its output, and holds the lock until
// its input ends.
//
//     lock_holder channel BOARD | format BOARD | mutex NAME | setting BOARD
//
// With "setting" it holds channel 1 and relies on the board's task mode, which it finds disabled and leaves alone.
#include <cstdio>
#include <optional>

#include "aja/board_setting.h"
#include "aja/locker.h"
#include "aja/setup_lock.h"
#include "base/text.h"

int main(int _argc, char** _argv) {
    if (_argc != 3) return 2;
    const std::string_view kind = _argv[1];
    const std::wstring name = kx::Widen(_argv[2]);

    kx::CAutoObj<kx::AJALocker> locker;
    std::optional<kx::SetupLock> mutex;
    CNTV2Card card;
    const kx::BoardChannel board{card, DEVICE_ID_CORVID88, {L"AJA " + name + L" Ch 1", name, 0, NTV2_CHANNEL1}};
    std::optional<kx::SharedSetting> setting;
    if (kind == "channel") locker = kx::AJALocker::LockChannel({L"AJA " + name, name, 0, NTV2_CHANNEL1});
    if (kind == "setting" && (locker = kx::AJALocker::LockChannel(board.name))) {
        const kx::Setting<ULWord> access{[](CNTV2Card&, ULWord& _value) { return _value = NTV2_DISABLE_TASKS, true; },
                                         [](CNTV2Card&, ULWord) { return true; }};
        setting.emplace(board, kx::BoardSetting::TaskMode, access, ULWord{2});
    }
    if (kind == "format") locker = kx::AJALocker::LockFormat(name, NTV2_FORMAT_1080i_5000, false);
    if (kind == "mutex") mutex.emplace(name.c_str());
    if (!locker && !mutex) return 1;

    std::putchar('!');
    std::fflush(stdout);
    std::getchar();
    return 0;
}
