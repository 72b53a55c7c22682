#!/usr/bin/env bash
# Fuzzes the catalogue reader with libFuzzer for SECONDS (default 60).
#
#   scripts/fuzz.sh [SECONDS]
#
# FUZZ_TIMEOUT (seconds, default 1) is how long one input may take; the test run, which shares
# the machine with other work, allows more, so that only an input far too slow fails it.
# Configures build-fuzz/ with clang once, builds the fuzz target and the storage test, makes the
# seed corpus once from the catalogues and the damaged and hostile documents that the test reads,
# then runs. Any crash, leak, sanitizer report, disagreement between the readers or input that
# takes over a second fails the run; libFuzzer leaves the input behind as crash-*, leak-* or
# timeout-* in build-fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
seconds=${1:-60}
build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUMVANE_FUZZ=ON -DSUMVANE_BENCH=OFF
fi
cmake --build "$build" -j"$(nproc)" --target fuzz_cataloguereader tst_cataloguefile

seeds=$build/fuzz/seeds
corpus=$build/fuzz/corpus
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds.part"
  # Qt's own libraries are not instrumented and keep some allocations until exit.
  SUMVANE_FUZZ_SEEDS="$PWD/$seeds.part" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
    LANG=C.UTF-8 "$build/tests/storage/tst_cataloguefile" -silent > /dev/null
  mv "$seeds.part" "$seeds"
fi
mkdir -p "$corpus"
cd "$build/fuzz"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./fuzz_cataloguereader -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 -max_len=16384 \
  -print_final_stats=1 corpus seeds
