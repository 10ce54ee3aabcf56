// A second host. It plays on the first channel of the board with that name, says so with a byte on its output, and
// goes on until its input ends.
//
//     channel_holder BOARD
#include <cstdio>

#include "support/host.h"
#include "support/sim_runtime.h"

int main(int _argc, char** _argv) try {
    if (_argc != 2) return 2;
    const kx::test::SimRuntime runtime;
    ntv2sim::Rig rig;
    rig.AddBoard(DEVICE_ID_CORVID88, _argv[1]);
    const kx::test::Module module;
    const kx::test::Playout playout(module.Create(__uuidof(KXRendererAJA2)));
    if (playout.Put(runtime.MakeFrame(eMVF_HD1080_50i).Get()) != S_OK) return 1;

    std::putchar('!');
    std::fflush(stdout);
    std::getchar();
    return 0;
} catch (...) {
    return 1;
}
