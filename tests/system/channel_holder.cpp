// A second host. It plays on the first channel of the board with that name, with the settings given, says so with a
// byte on its output, and goes on until its input ends.
//
//     channel_holder BOARD [NAME=VALUE]...
#include <cstdio>
#include <string>

#include "support/host.h"
#include "support/sim_runtime.h"

int main(int _argc, char** _argv) try {
    if (_argc < 2) return 2;
    const kx::test::SimRuntime runtime;
    ntv2sim::Rig rig;
    rig.AddBoard(DEVICE_ID_CORVID88, _argv[1]);
    const kx::test::Module module;
    const kx::test::Playout playout(module.Create(__uuidof(KXRendererAJA2)));
    for (int argument = 2; argument < _argc; ++argument) {
        const std::string setting = _argv[argument];
        const size_t equals = setting.find('=');
        if (equals == std::string::npos) return 2;
        const std::wstring name(setting.begin(), setting.begin() + static_cast<std::ptrdiff_t>(equals));
        playout.Set(name.c_str(),
                    std::wstring(setting.begin() + static_cast<std::ptrdiff_t>(equals) + 1, setting.end()));
    }
    if (playout.Put(runtime.MakeFrame(eMVF_HD1080_50i).Get()) != S_OK) return 1;

    std::putchar('!');
    std::fflush(stdout);
    std::getchar();
    return 0;
} catch (...) {
    return 1;
}
