# Shared by the commands in this folder: packages, builds and Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_packages=(wine wine64 g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev nlohmann-json3-dev googletest
    ccache cmake ninja-build)

# install_packages NAME...: installs those that are missing.
install_packages() {
    local name missing=() root=()
    for name; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$name" 2>/dev/null) == installed ]] || missing+=("$name")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || root=(sudo)
    echo "Installing ${missing[*]}"
    "${root[@]}" apt-get update -qq
    "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
} >&2

# The parallel jobs of a build, of the tests and of the checks: JOBS, or one for each core.
jobs=${JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || {
    echo "JOBS is a number of parallel jobs from 1, not \"$jobs\"" >&2
    exit 1
}

# show_progress LOG HEADING: keeps all that it reads in LOG, and says how far a long build has come at each tenth of
# its steps.
show_progress() {
    awk -v file="$1" -v heading="$2" '
        { print > file; fflush(file) }
        /^\[[0-9]+\/[0-9]+\] / {
            split(substr($0, 2, index($0, "]") - 2), step, "/")
            if (step[1] + 0 < done) shown = 0
            done = step[1] + 0
            tenth = int(10 * done / step[2])
            if (step[2] >= 100 && tenth > shown) {
                shown = tenth
                printf "%s: %d of %d steps\n", heading, done, step[2]
                fflush()
            }
        }'
}

# build PRESET [TARGET...]: quiet unless it fails, but for its progress when it is long.
build() {
    local preset=$1 log=build/$1.log
    shift
    install_packages "${build_packages[@]}"
    mkdir -p build
    echo "Building $preset"
    {
        [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset"
        cmake --build --preset "$preset" --parallel "$jobs" --target "${@:-all}"
    } 2>&1 | show_progress "$log" "Building $preset" || {
        grep -vE '^\[[0-9]+/[0-9]+\] |^env CCACHE' "$log"
        return 1
    }
} >&2

# Wine's 64-bit loader lies at a fixed address, and no preloader holds the space above it, so the kernel may start the
# loader's heap over the page at 0x7FFE0000 that Wine maps for the shared user data. The process then ends with status 1
# and, under WINEDEBUG=-all, no word, before the program's first instruction: about once in 5,000 starts, a different
# test each time. Without address randomisation the heap starts just past the loader, 48 MB below that page. The
# personality is inherited, so the services that wineboot starts and every process a test starts are covered too; the
# toolchain file runs ctest's tests in the same way.
wine() { setarch --addr-no-randomize wine "$@"; }
wineboot() { setarch --addr-no-randomize wineboot "$@"; }

stop_wine() {
    wineserver -k || true
    wineserver -w
}

# Keeps one Wine server for the rest of the script. One that was already running is someone else's and stays.
start_wine() {
    export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" # no add-ons, and a crash is a failing exit
    export LC_ALL=C.UTF-8                                   # file names may hold any character
    unset DISPLAY
    mkdir -p "$WINEPREFIX"
    wineserver -k0 2>/dev/null && return
    trap stop_wine EXIT
    wineserver -p
    # Wine's services start here, so that they inherit no pipe on which a caller would wait.
    wineboot </dev/null >build/wineboot.log 2>&1
}
