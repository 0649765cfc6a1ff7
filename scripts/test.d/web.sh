#!/usr/bin/env bash
# The web page: builds it with emscripten, runs the row engine's differential test compiled for
# WebAssembly (node), builds the native ca32k-render to compare the page's pixels with, and runs
# the browser tests in headless chromium (Playwright), then prints the page's speed beside the
# native engine's.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
# The npm client: part of some Node.js packages, Debian's own npm package where it is not.
if ! command -v npm >/dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
export NODE_PATH=/usr/share/nodejs # emscripten's tools find Debian's JavaScript modules here
jobs=$(nproc)

emcmake cmake -S . -B build/web -G Ninja -DCA32K_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DCA32K_WERROR=ON >/dev/null
cmake --build build/web -j "$jobs"
node build/web/wasm-tests/ca32k_wasm_engine_test.js --gtest_brief=1
# The native ca32k-render to compare with: from the Release tree scripts/test.sh has built
# (CA32K_RELEASE_BUILD), else from a Release build of its own.
release=${CA32K_RELEASE_BUILD:-}
if [ -z "$release" ]; then
  release=build/release
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCA32K_TESTS=OFF \
    -DCA32K_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$release" -j "$jobs" --target ca32k-render

cd tests/web
npm ci --no-audit --no-fund --loglevel=error
export CA32K_WEB_DIR=../../build/web/web CA32K_RENDER=../../$release/ca32k-render
node --test
node speed.mjs
