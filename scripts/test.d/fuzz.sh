#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with ASan and UBSan) and runs each on its seed corpus in
# fuzz/corpus/ for a bounded time, all at once. A crash, a sanitizer report, a failed check
# against a target's model, a hang or a leak fails the suite; the input that did it is kept in
# build/fuzz/run/<target>/ and belongs, once understood, in tests/hardening as a regression case.
# CA32K_FUZZ_SECONDS sets the time per target (60 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
seconds=${CA32K_FUZZ_SECONDS:-60}
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCA32K_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCA32K_FUZZ=ON -DCA32K_TESTS=OFF -DCA32K_BENCHMARKS=OFF \
  -DCA32K_WITH_TERMINAL=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

targets=()
pids=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  if [ -x "$build/fuzz/$target" ]; then
    targets+=("$target")
  else
    echo "$target: not built in this tree (its device is not here), skipped"
  fi
done
for target in "${targets[@]}"; do
  run="$build/run/$target"
  rm -rf "$run/artifacts"
  mkdir -p "$run/corpus" "$run/artifacts"
  # New inputs go to run/corpus (kept between local runs); the seeds are only read.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$run/artifacts/" "$run/corpus" "fuzz/corpus/$target" \
    >"$run/log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$build/run/$target/log" | awk '{print $2}') runs, no finding"
  else
    echo "$target: FINDING (log and input in $build/run/$target/)"
    grep -E -A30 'ERROR|fuzz check failed|runtime error|Test unit written' "$build/run/$target/log" | head -60 || true
    status=1
  fi
done
exit "$status"
