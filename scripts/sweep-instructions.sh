#!/usr/bin/env bash
# Prints the instructions a cell that each sweep executes, the per-cell sweep (the reference) and
# the row engine, on each screen in colour and in grey: valgrind's callgrind counts what runs
# inside do_ca during a headless ca32k-render run. Unlike a time, the count is the same on every
# run of a build, so it shows a change to a sweep on a busy machine too. Not a test.
#   scripts/sweep-instructions.sh [BUILD]   (default build/release, with ca32k-render)
#   MODES="1 2 3" (the default); WINDOW=0 (the window factor); GENERATIONS=20
set -euo pipefail
build=$(realpath "${1:-build/release}")
render=$build/ca32k-render
modes=${MODES:-1 2 3}
window=${WINDOW:-0}
generations=${GENERATIONS:-20}
if ! command -v valgrind >/dev/null; then
  echo "sweep-instructions: valgrind is needed (scripts/install-deps.sh hardening)" >&2
  exit 2
fi
if [ ! -x "$render" ]; then
  echo "sweep-instructions: no $render (cmake --build $build --target ca32k-render)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions a cell of one run: the count inside do_ca over the cells its sweeps computed.
per_cell() { # sweep mode rendering
  local flags=(--mode "$2" --window "$window" --generations "$generations" --bench --quiet)
  [ "$3" = grey ] && flags+=(--gray)
  CA32K_SWEEP=$1 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    '--toggle-collect=ca32k::do_ca(*' "$render" "${flags[@]}" >"$work/bench" 2>"$work/log"
  local counted cells
  counted=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
  cells=$(sed -n 's/^bench: [0-9]* generations of \([0-9]*\) cells.*/\1/p' "$work/bench")
  awk -v n="$counted" -v c="$cells" -v g="$generations" 'BEGIN { printf "%.2f", n / (c * g) }'
}

echo "Instructions a cell, $generations generations, window factor $window ($build)"
printf '%-6s %-9s %12s %12s %8s\n' mode rendering per-cell "row engine" fewer
for mode in $modes; do
  for rendering in colour grey; do
    reference=$(per_cell reference "$mode" "$rendering")
    engine=$(per_cell auto "$mode" "$rendering")
    ratio=$(awk -v r="$reference" -v e="$engine" 'BEGIN { printf "%.1fx", r / e }')
    printf '%-6s %-9s %12s %12s %8s\n' "$mode" "$rendering" "$reference" "$engine" "$ratio"
  done
done
