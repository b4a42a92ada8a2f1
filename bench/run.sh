#!/usr/bin/env bash
# Builds the benchmarks in a release build of their own (build/bench) and
# runs them all, five times each; each prints its comparisons as "RATIO ..."
# lines from the medians (ours / theirs: below 1 means ours is faster). The
# machine should be otherwise idle for steady figures. Extra arguments go to every
# benchmark program (for example --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages scripts/packages.txt run test bench

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-4}" --target benchmarks
ratios=()
for exe in "$build"/bench/bench_*; do
    [ -x "$exe" ] || continue
    echo "== $(basename "$exe")"
    out=$("$exe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@")
    echo "$out"
    while IFS= read -r line; do ratios+=("$line"); done < <(grep '^RATIO' <<<"$out" || true)
done
echo "== ratios"
printf '%s\n' "${ratios[@]}"
