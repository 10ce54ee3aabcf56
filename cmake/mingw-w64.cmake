# Cross-compiles to 64-bit Windows with Debian's MinGW-w64; the results run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)  # for AJA's SDK, which has a C file
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Wine's 64-bit loader lies at a fixed address with no preloader to hold the space above it, so a randomly placed heap
# can cover the page that Wine needs at 0x7FFE0000, and the process ends with status 1 before the program starts.
# Without address randomisation the heap starts just past the loader, far below that page. scripts/common.sh says more.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch --addr-no-randomize wine)
