// Binds the logging library from whatever folder it is copied to. It ends with 1 when it found one, else with 0.
#include "log/log_library.h"

int main() {
    return kx::LogLibrary().HasEntryPoints() ? 1 : 0;
}
