#!/usr/bin/env bash
# Prints what showing the run costs the sweeps: generations a second of ca32k-render headless,
# and with --view, unpaced, on the window device (Xvfb with openbox) and on the terminal device
# (a 160x50 tmux pane with true colour), for each mode, and the drop against headless.
# Not a test: the figures depend on the machine.
#   scripts/device-overhead.sh [GENERATIONS] [RENDER]   (default RENDER: build/test/ca32k-render;
#   default GENERATIONS: about three seconds of the row engine's sweeps, 200000 in mode 1 and
#   30000 in the others; ten times as long with CA32K_SWEEP=reference)
#   MODES="1 3" (the default) chooses the modes; RUNS=3 runs each case that often, best kept.
set -euo pipefail
generations_given=${1:-}
render=$(realpath "${2:-build/test/ca32k-render}")
generations_for() { # mode
  if [ -n "$generations_given" ]; then echo "$generations_given"; elif [ "$1" = 1 ]; then echo 200000; else echo 30000; fi
}
modes=${MODES:-1 3}
runs=${RUNS:-3}
work=$(mktemp -d)
socket=ca32k-overhead-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

# The "with the device" figure of a --bench output, and the share of that run's time spent in
# the device's polls (the sweeps alone against the wall clock): the second is measured within
# one run, so it holds even when other load on the machine makes runs differ.
rate_of() { sed -n 's/^bench: with the device: \([0-9.]*\) generations a second.*/\1/p' "$1"; }
poll_share_of() {
  awk '/ generations of / { for (i = 1; i <= NF; i++) if ($i == "generations" && $(i+1) == "a") alone = $(i-1) }
       /with the device/ { with = $5 }
       END { printf "%.1f", (alone - with) * 100 / alone }' "$1"
}

best() { printf '%s\n' "$@" | sort -g | tail -1; }
# The best rate of "rate poll-share" pairs, with the median poll share.
best_pair() {
  local rate share
  rate=$(printf '%s\n' "$@" | cut -d' ' -f1 | sort -g | tail -1)
  share=$(printf '%s\n' "$@" | cut -d' ' -f2 | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  echo "$rate $share"
}

headless() { # mode
  "$render" --mode "$1" --generations "$generations" --bench --quiet >"$work/out"
  rate_of "$work/out"
}

window() { # mode
  CA32K_DEVICE=sdl "$render" --mode "$1" --generations "$generations" --bench --quiet \
    --view --rate max </dev/null >"$work/out" 2>"$work/err" ||
    { cat "$work/err" >&2; return 1; }
  echo "$(rate_of "$work/out") $(poll_share_of "$work/out")"
}

terminal() { # mode
  rm -f "$work/out" "$work/rc"
  tmux -L "$socket" send-keys "CA32K_DEVICE=terminal COLORTERM=truecolor $render --mode $1 \
--generations $generations --bench --quiet --view --rate max >$work/out 2>$work/err; \
echo \$? >$work/rc" Enter
  wait_for 600 test -s "$work/rc" || { echo "terminal run did not end" >&2; return 1; }
  [ "$(cat "$work/rc")" = 0 ] || { cat "$work/err" >&2; return 1; }
  echo "$(rate_of "$work/out") $(poll_share_of "$work/out")"
}

start_desktop

tmux -L "$socket" new-session -d -x 160 -y 50 "bash --norc --noprofile"

drop() { awk -v base="$1" -v with="$2" 'BEGIN { printf "%.1f", (base - with) * 100 / base }'; }

echo "best of $runs runs; generations a second (drop against headless; median share of the run in the device's polls)"
for mode in $modes; do
  generations=$(generations_for "$mode")
  h=() w=() t=()
  for ((i = 0; i < runs; i++)); do
    h+=("$(headless "$mode")")
    w+=("$(window "$mode")")
    t+=("$(terminal "$mode")")
  done
  base=$(best "${h[@]}")
  read -r win win_polls <<<"$(best_pair "${w[@]}")"
  read -r term term_polls <<<"$(best_pair "${t[@]}")"
  printf 'mode %s, %s generations: headless %s, window %s (%s%%; polls %s%%), terminal %s (%s%%; polls %s%%)\n' \
    "$mode" "$generations" "$base" "$win" "$(drop "$base" "$win")" "$win_polls" \
    "$term" "$(drop "$base" "$term")" "$term_polls"
done
