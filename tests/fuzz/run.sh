#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each one for a while on a copy of
# its seeds, all at once. Fails when any target finds a fault, with the input that shows it.
#   bash tests/fuzz/run.sh [seconds per target, default 20] [target ...]
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config schedule address vcard term_keys sjis shell_quote calendar_texts)

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DZK_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zk_fuzzers -j"$(nproc)"

# The data files the targets write go to memory when it can hold them: every save is flushed
# to disk, and on a disk that would take most of the time.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/zk-fuzz-run-XXXXXX")
# Targets still running when the script ends early are stopped with it.
stop() {
    local status=$? running
    running=$(jobs -p)
    [ -z "$running" ] || kill $running 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap stop EXIT
# Findings outlive the run's scratch space, so that the input can be looked at afterwards.
findings="$PWD/$build/findings"
mkdir -p "$findings"

export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

pids=()
for t in "${targets[@]}"; do
    rm -rf "${findings:?}/$t"
    mkdir -p "$work/$t/corpus" "$work/$t/tmp" "$findings/$t"
    cp tests/fuzz/seeds/"$t"/* "$work/$t/corpus/"
    TMPDIR="$work/$t/tmp" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -max_len=8192 -artifact_prefix="$findings/$t/" "$work/$t/corpus" \
        >"$work/$t/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz $t: $(grep -Eo '^Done [0-9]+ runs' "$work/$t/log" || echo 'done')"
    else
        failed=$((failed + 1))
        echo "fuzz $t: FAILED"
        # The report without libFuzzer's progress lines.
        grep -avE '^(#[0-9]+|INFO:)' "$work/$t/log" | tail -n 80
        for f in "$findings/$t"/*; do
            [ -e "$f" ] && echo "fuzz $t: crash input: $f"
        done
    fi
done
passed=$((${#targets[@]} - failed))
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
