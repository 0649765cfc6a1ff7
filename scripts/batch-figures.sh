#!/usr/bin/env bash
# The figure for ca32k-render --jobs (docs/performance.md): the same batch of independent runs
# (800x600, a checksum each) one process at a time and JOBS at a time, by the wall clock, and
# the efficiency: the time of one at a time over JOBS times the time of JOBS at a time.
#   scripts/batch-figures.sh [JOBS] [SEEDS] [GENERATIONS] [RENDER]
#   (defaults: 5, 1-10, 20000, build/test/ca32k-render)
set -euo pipefail
jobs=${1:-5}
seeds=${2:-1-10}
generations=${3:-20000}
render=$(realpath "${4:-build/test/ca32k-render}")

seconds_for() { # jobs
  local start end
  start=$(date +%s%N)
  "$render" --mode 3 --generations "$generations" --checksum --quiet --seed "$seeds" \
    --jobs "$1" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 1e9 }'
}

one=$(seconds_for 1)
many=$(seconds_for "$jobs")
awk -v one="$one" -v many="$many" -v jobs="$jobs" -v seeds="$seeds" -v g="$generations" 'BEGIN {
  printf "--seed %s, %d generations of 800x600 each: %.2f s one at a time, %.2f s with --jobs %d\n",
         seeds, g, one, many, jobs
  printf "%.2f times as fast, %.0f%% efficiency\n", one / many, 100 * one / (many * jobs)
}'
