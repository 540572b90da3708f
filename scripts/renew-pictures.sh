#!/usr/bin/env bash
# Takes every picture in docs/ again at the fixed date and time, under Xvfb, with the
# programs built into build-test/ (the end-to-end suite then checks them against fresh ones).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j "$(nproc)" --target tokibako kei
E2E_SCREENSHOTS="$PWD/docs" python3 tests/e2e/test_pictures.py --bin build-test
