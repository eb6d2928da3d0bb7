#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for the organiser.
#   bash setup.sh run    install what is missing, build, start zkmanag in this terminal
#   bash setup.sh test   install what is missing, build, run every test, then the fuzz targets
#                        and a quick run of the scale benchmark
#   bash setup.sh bench  install what is missing and the peers abook and calcurse, build, run
#                        the start benchmark (build/tests/zk_startbench) and the scale
#                        benchmark (build/tests/zk_scalebench)
set -euo pipefail
cd "$(dirname "$0")"

# The last line is for the sheets as PDF: cairo and pango, a Japanese font that fontconfig
# finds, and poppler's tools, with which the tests read the PDF back.
packages=(build-essential cmake ninja-build pkg-config libpng-dev zlib1g-dev libgtest-dev libgmock-dev
          libvterm-dev libsdl2-dev unifont faketime libical-dev
          libcairo2-dev libpango1.0-dev fonts-ipafont-gothic poppler-utils)
# The X server the window's tests run it under, and Xlib, with which they look at it.
packages+=(xvfb libx11-dev)
# Real terminals to look at the screens in (xterm, and mlterm with ambiguous glyphs two cells
# wide), xdotool to type into them, and xwd from x11-apps to take their picture.
packages+=(xterm mlterm xdotool x11-apps)
# The calendar and address programs the export and import tests hand their files to, and the
# CalDAV and CardDAV server and the syncer the sync test runs.
packages+=(khal khard python3-icalendar radicale vdirsyncer)
# The include check of tests/layers.
packages+=(python3)
# The checks of the manual pages (groff's warnings, mandoc -Tlint) and of the desktop entry.
packages+=(groff-base mandoc desktop-file-utils)
# The programs the start benchmark measures ours against.
bench_packages=(abook calcurse)
# The fuzz build of tests/fuzz: clang, and libFuzzer with the ASan and UBSan runtimes.
fuzz_packages=(clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {
    # Ninja when it is there, unless the build folder was made with another generator.
    local generator=()
    if command -v ninja >/dev/null && ! grep -qs '^CMAKE_GENERATOR:INTERNAL=' build/CMakeCache.txt
    then
        generator=(-G Ninja)
    fi
    cmake -S . -B build -DZK_WERROR=ON "${generator[@]}" >/dev/null
    cmake --build build -j"$(nproc)"
}

case "${1:-}" in
    run)
        install_missing "${packages[@]}"
        build >/dev/null
        shift
        exec build/bin/zkmanag "$@"
        ;;
    test)
        install_missing "${packages[@]}" "${fuzz_packages[@]}" "${bench_packages[@]}"
        build
        ctest --test-dir build --output-on-failure -j"$(nproc)"
        bash tests/fuzz/run.sh
        # A quick look at how the programs grow with the data, beside calcurse and abook.
        build/tests/zk_scalebench --quick
        ;;
    bench)
        install_missing "${packages[@]}" "${bench_packages[@]}"
        build >/dev/null
        build/tests/zk_startbench
        build/tests/zk_scalebench
        ;;
    *)
        echo "usage: bash setup.sh run | test | bench" >&2
        exit 2
        ;;
esac
