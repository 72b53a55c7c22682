#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the same tests
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and runs them again, so
# that a memory error fails the run even where the plain build happens to survive it; last, it
# fuzzes the catalogue reader for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

if [ ! -f build-sanitize/CMakeCache.txt ]; then
  cmake -S . -B build-sanitize -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUMVANE_SANITIZE=ON -DSUMVANE_BENCH=OFF
fi
cmake --build build-sanitize -j"$(nproc)"
# Qt's own libraries are not instrumented and keep some allocations until exit: leaks are not
# what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")

# A minute of fuzzing the catalogue reader, so that every change to it is fuzzed.
FUZZ_TIMEOUT=10 ./scripts/fuzz.sh 60
