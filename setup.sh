#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for the organiser.
#   bash setup.sh run    install what is missing, build, start zkmanag in this terminal
#   bash setup.sh test   install what is missing, build, run every test, then the fuzz targets
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libpng-dev zlib1g-dev libgtest-dev libgmock-dev
          libvterm-dev libsdl2-dev unifont faketime libical-dev)
# The calendar and address programs the export and import tests hand their files to.
packages+=(khal khard python3-icalendar)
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
    cmake -S . -B build -DZK_WERROR=ON >/dev/null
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
        install_missing "${packages[@]}" "${fuzz_packages[@]}"
        build
        ctest --test-dir build --output-on-failure -j"$(nproc)"
        bash tests/fuzz/run.sh
        ;;
    *)
        echo "usage: bash setup.sh run | test" >&2
        exit 2
        ;;
esac
