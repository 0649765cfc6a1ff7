#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end suite (ctest), a Release build
# of everything, then each further suite in scripts/test.d/ (sanitizers, fuzzing, static
# analysis, the browser, ...). Warnings are errors here (CA32K_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
cat <<'TEXT'
test.sh: installs what is missing of scripts/packages/*.txt (on a fresh Debian 12 about 620 MB
to download, 2.8 GB installed: compilers, GoogleTest, SDL2, ffmpeg, Xvfb, tmux, emscripten,
chromium, ...), then builds and runs every suite: about 18 minutes on 2 cores, 6 on 15, plus
2 minutes of installing on a fresh machine. Fuzzing takes 1 of them (CA32K_FUZZ_SECONDS).
TEXT
scripts/install-deps.sh
jobs=$(nproc)

# The build trees are CMakePresets.json's. Both devices are asked for (not AUTO): a missing
# library fails here instead of leaving out tests.
cmake --preset test >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

# What a user builds: Release (-O3, where GCC warns of other things), with the tests, and
# without Google Benchmark, which only the benchmarks need.
echo "=== release build"
cmake --preset test-release >/dev/null
cmake --build build/test-release -j "$jobs"
export CA32K_RELEASE_BUILD=build/test-release # web.sh takes its ca32k-render from there

for suite in scripts/test.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "=== $(basename "$suite" .sh)"
  bash "$suite"
done
echo "All test suites passed in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s."
