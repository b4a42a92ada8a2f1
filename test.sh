#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test; window tests run under Xvfb,
# thread-sensitive tests (label tsan) also run in a ThreadSanitizer build, and
# the fuzzing configuration is built and replays its corpora.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages scripts/packages.txt run test

jobs=$(nproc 2>/dev/null || echo 2)
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIREZI_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests never use a real sound card or screen unless they are window tests.
export SDL_AUDIODRIVER=dummy
# Mesa's llvmpipe draws on the calling thread: its worker threads can make
# LeakSanitizer's exit-time scan crash, and one thread keeps pixels exact.
export LP_NUM_THREADS=0

status=0
echo "== tests"
(cd "$build" && ctest -LE 'window|gl' -j "$jobs" --output-on-failure --timeout 600) || status=1
echo "== GL tests (headless)"
# LeakSanitizer's exit scan cannot stop Mesa's own threads reliably (it
# crashes at random), so the GL tests run without the leak check.
(cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest -L gl -LE window -j "$jobs" --output-on-failure --timeout 600) || status=1
echo "== window tests (Xvfb)"
# Window tests draw through Mesa too: no leak check, for the same reason.
(cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L window -j 1 --output-on-failure --timeout 600) || status=1

if find tests -name '*.tsan.cpp' | grep -q .; then
    echo "== thread tests (ThreadSanitizer)"
    tbuild=build/tsan
    cmake -S . -B "$tbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIREZI_TSAN=ON >/dev/null
    cmake --build "$tbuild" -j "$jobs" --target tsan_tests
    # A whole corrida under ThreadSanitizer takes several GB: three at a
    # time stay inside the machine's memory.
    tjobs=$((jobs < 3 ? jobs : 3))
    (cd "$tbuild" && TSAN_OPTIONS=halt_on_error=1 ctest -L tsan -j "$tjobs" --output-on-failure --timeout 600) || status=1
fi

echo "== fuzzing build (clang, libFuzzer)"
# Built here so that it cannot stop compiling unseen; each target runs its
# seeds and stored corpus once (-runs=0: no random fuzzing, same result every run).
fbuild=build/fuzz
ftargets=(fuzz_make_seeds)
for src in fuzz/*.cpp; do
    name=${src##*/}; name=${name%.cpp}
    case $name in make_seeds|replay_main) ;; *) ftargets+=("fuzz_$name") ;; esac
done
if CC=clang CXX=clang++ cmake -S . -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIREZI_FUZZ=ON >/dev/null &&
    cmake --build "$fbuild" -j "$jobs" --target "${ftargets[@]}" >"$fbuild/build.log" 2>&1; then
    rm -rf "$fbuild/seeds"
    "$fbuild/fuzz/fuzz_make_seeds" "$fbuild/seeds" >/dev/null || status=1
    for t in "${ftargets[@]:1}"; do
        target=${t#fuzz_} exe=$fbuild/fuzz/$t
        dirs=()
        [ -d "$fbuild/seeds/$target" ] && dirs+=("$fbuild/seeds/$target")
        [ -d "fuzz/corpus/$target" ] && dirs+=("fuzz/corpus/$target")
        [ ${#dirs[@]} -eq 0 ] && continue
        if ! "$exe" -runs=0 -rss_limit_mb=3072 -timeout=60 "${dirs[@]}" >"$fbuild/$target.log" 2>&1; then
            echo "fuzz target $target failed on its corpus:"
            tail -n 40 "$fbuild/$target.log"
            status=1
        fi
    done
else
    echo "the fuzzing configuration does not build:"
    grep -B2 -A8 -m 5 "error:" "$fbuild/build.log" || tail -n 40 "$fbuild/build.log"
    status=1
fi

if [ $status -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status
