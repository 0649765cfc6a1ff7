#!/usr/bin/env bash
# Installs what is needed, builds ca32k and starts it with the given options (e.g. /V2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh base sdl render
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCA32K_TESTS=OFF -DCA32K_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target ca32k ca32k-render
exec build/release/ca32k "$@"
