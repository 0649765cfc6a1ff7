#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end suite (ctest), then each
# further suite in scripts/test.d/ (sanitizers, fuzzing, static analysis, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

for suite in scripts/test.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "=== $(basename "$suite" .sh)"
  bash "$suite"
done
echo "All test suites passed."
