#!/usr/bin/env bash
# The sweep guard under other compilers and optimisation levels: GCC at -O0 and clang at -O2.
# Both must reproduce the recorded checksums, so the sweep gives the same pixels in every build.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

build_and_run() {
    local dir=$1 compiler=$2 flags=$3
    cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Guard \
        -DCA32K_WERROR=ON \
        -DCMAKE_CXX_FLAGS_GUARD="$flags" -DCA32K_BENCHMARKS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target ca32k_guard_test >/dev/null
    echo "--- sweep guard, $compiler $flags"
    "$dir/tests/guard/ca32k_guard_test" --gtest_brief=1
}

build_and_run build/guard-gcc-O0 g++ "-O0"
build_and_run build/guard-clang-O2 clang++ "-O2"
