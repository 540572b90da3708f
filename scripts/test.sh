#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the end-to-end suite
# under Xvfb included. With --sanitize the build uses AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DTOKIBAKO_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
fi

scripts/install-deps.sh --test
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
