#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer: any
# out-of-bounds access, use after free, leak or undefined behaviour fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
jobs=$(nproc)
build=build/sanitize

cmake --preset sanitize >/dev/null # CMakePresets.json: the test tree's settings, sanitized
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
