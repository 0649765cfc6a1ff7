#!/usr/bin/env bash
# Installs what building and running ca32k needs (scripts/packages/base.txt, sdl.txt and
# render.txt; not the test tools), builds ca32k and ca32k-render in build/release, and starts
# ca32k with the given options (e.g. /V2).
#
# The exit code is then ca32k's own: 0 after Esc, 1 when graphics mode cannot start, 255 for a
# mode choice outside 1 to 3. A step of this script that fails says which and exits with 2,
# a code ca32k never uses.
set -euo pipefail
cd "$(dirname "$0")/.."

failed() {
  echo "start.sh: $1 failed" >&2
  exit 2
}

echo "start.sh: installing what is missing of scripts/packages/base.txt, sdl.txt and render.txt"
scripts/install-deps.sh base sdl render || failed "installing the packages"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCA32K_TESTS=OFF \
  -DCA32K_BENCHMARKS=OFF >/dev/null || failed "configuring the build"
cmake --build build/release --target ca32k ca32k-render || failed "building"
echo "start.sh: built $PWD/build/release/ca32k and $PWD/build/release/ca32k-render"
echo "start.sh: starting ca32k $*"
exec build/release/ca32k "$@"
