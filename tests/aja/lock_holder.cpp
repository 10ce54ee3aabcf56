// The second process of the lock tests. It takes one lock, says so with a byte on its output, and holds the lock until
// its input ends.
//
//     lock_holder channel BOARD | format BOARD | mutex NAME
#include <cstdio>
#include <optional>

#include "aja/locker.h"
#include "aja/setup_lock.h"
#include "base/text.h"

int main(int _argc, char** _argv) {
    if (_argc != 3) return 2;
    const std::string_view kind = _argv[1];
    const std::wstring name = kx::Widen(_argv[2]);

    kx::CAutoObj<kx::AJALocker> locker;
    std::optional<kx::SetupLock> mutex;
    if (kind == "channel") locker = kx::AJALocker::LockChannel({L"AJA " + name, name, 0, NTV2_CHANNEL1});
    if (kind == "format") locker = kx::AJALocker::LockFormat(name, NTV2_FORMAT_1080i_5000, false);
    if (kind == "mutex") mutex.emplace(name.c_str());
    if (!locker && !mutex) return 1;

    std::putchar('!');
    std::fflush(stdout);
    std::getchar();
    return 0;
}
