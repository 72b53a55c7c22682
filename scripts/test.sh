#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the same tests
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and runs them again, so
# that a memory error fails the run even where the plain build happens to survive it; last, it
# fuzzes the catalogue reader for a minute.
# A failed stage does not stop the later ones (one flaky test must not hide the sanitizer's
# verdict); the run ends by naming the stages that failed, and fails if any did. Only a failed
# plain build stops at once: the other builds compile the same sources.
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts/stages.sh
./scripts/build.sh

plain_tests() {
  cd build && ctest --output-on-failure -j"$(nproc)"
}
run_stage "tests" plain_tests

sanitizer_tests() {
  if [ ! -f build-sanitize/CMakeCache.txt ]; then
    cmake -S . -B build-sanitize -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSUMVANE_SANITIZE=ON -DSUMVANE_BENCH=OFF
  fi
  cmake --build build-sanitize -j"$(nproc)"
  (cd build-sanitize && ctest --output-on-failure -j"$(nproc)")
}
# Qt's own libraries are not instrumented and keep some allocations until exit: leaks are not
# what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_stage "sanitizer tests" sanitizer_tests

# A minute of fuzzing the catalogue reader, so that every change to it is fuzzed.
run_stage "fuzzing" env FUZZ_TIMEOUT=10 ./scripts/fuzz.sh 60

finish_stages
