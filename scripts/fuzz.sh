#!/usr/bin/env bash
# Builds the settings fuzz test with clang, libFuzzer, AddressSanitizer and UBSan, and
# runs it over a bounded number of inputs (default 100000): fuzz.sh [runs].
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-100000}
scripts/install-deps.sh --test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOKIBAKO_FUZZ=ON -DTOKIBAKO_SANITIZE=ON -DTOKIBAKO_FUZZ_RUNS="$runs" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_settings
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-fuzz -R '^fuzz_settings$' --output-on-failure
