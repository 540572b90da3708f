#!/usr/bin/env bash
# Builds a Release tree and runs the benchmark under its own Xvfb with icewm.
#   bench/run.sh [--runs N] [--duration SECONDS] [--warmup SECONDS] [--starts N] [--flips N] [--programs DIR] [--also DIR]
#   bench/run.sh --accessibility [--runs N] [--duration SECONDS] [--warmup SECONDS] [--also DIR]
#     the clock without an accessibility bus and on one while a screen reader listens
# BENCH_BUILD names the build folder (default /tmp/build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-/tmp/build-bench}

scripts/install-deps.sh --test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOKIBAKO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
if [ "${1:-}" = "--accessibility" ]; then
  shift
  exec python3 bench/accessibility.py --bin "$build" "$@"
fi
exec python3 bench/bench.py --bin "$build" "$@"
