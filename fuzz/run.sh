#!/usr/bin/env bash
# Runs one fuzz target for a while: fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# Targets: see fuzz_targets in fuzz/CMakeLists.txt. Builds the fuzzing configuration
# (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz; new inputs go to build/fuzz/corpus/TARGET, crashes to
# build/fuzz/crashes/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1 seconds=$2
shift 2
source scripts/deps.sh
ensure_packages scripts/packages.txt run test bench

build=build/fuzz
mkdir -p "$build"
# Several targets may be started at once: one builds at a time.
(
    flock 9
    if [ ! -f "$build/build.ninja" ]; then
        CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIREZI_FUZZ=ON >/dev/null
    fi
    cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target "fuzz_$target" fuzz_make_seeds >/dev/null
    "$build/fuzz/fuzz_make_seeds" "$build/seeds"
) 9>"$build/.lock"

corpus=$build/corpus/$target crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
dirs=("$corpus" "$build/seeds/$target")
[ -d fuzz/corpus/"$target" ] && dirs+=(fuzz/corpus/"$target")
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=20 \
    -artifact_prefix="$crashes/" "$@" "${dirs[@]}"
