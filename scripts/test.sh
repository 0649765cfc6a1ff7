#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end suite (ctest), a Release build
# of everything, then each further suite in scripts/test.d/ (sanitizers, fuzzing, static
# analysis, the browser, ...). Warnings are errors here (CA32K_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
cat <<'TEXT'
test.sh: installs what is missing of scripts/packages/*.txt (about 1.5 GB on a fresh Debian 12:
compilers, GoogleTest, SDL2, ffmpeg, Xvfb, tmux, emscripten, chromium, ...), then builds and
runs every suite. On a fresh 2-core machine that takes about 25 minutes (4 of them installing),
on 15 cores about 6 minutes; fuzzing alone takes 1 minute (CA32K_FUZZ_SECONDS).
TEXT
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCA32K_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

# What a user builds: Release (-O3, where GCC warns of other things), with the tests, and
# without Google Benchmark, which only the benchmarks need.
echo "=== release build"
cmake -S . -B build/test-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCA32K_WERROR=ON \
  -DCA32K_BENCHMARKS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli >/dev/null
cmake --build build/test-release -j "$jobs"

for suite in scripts/test.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "=== $(basename "$suite" .sh)"
  bash "$suite"
done
echo "All test suites passed in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s."
