#!/usr/bin/env bash
# Starts the display program and ends it with Esc many times in a row, under the terminal
# device (in tmux) and under the window device (on Xvfb with openbox), and checks that every
# run ends with 0 and leaves no process, no window and no changed terminal mode behind.
#   scripts/soak-starts.sh [RUNS] [BINARY]        (defaults: 200, build/test/ca32k)
set -euo pipefail
runs=${1:-200}
binary=$(realpath "${2:-build/test/ca32k}")
work=$(mktemp -d)
trap 'tmux -L ca32k-soak kill-server 2>/dev/null || true; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

wait_for() { # seconds, command...
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# Running and not yet ended (a child that has ended but is not yet waited for still answers
# kill -0).
alive() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status"; }

leftover_processes() { pgrep -f -x "$binary /V1" >/dev/null; }

echo "terminal device: $runs starts in tmux"
tmux -L ca32k-soak new-session -d -x 100 -y 40 "bash --norc --noprofile"
tmux -L ca32k-soak send-keys "stty -a > $work/stty-before; echo ready" Enter
wait_for 10 test -s "$work/stty-before"
for ((i = 1; i <= runs; i++)); do
  rm -f "$work/rc"
  tmux -L ca32k-soak send-keys "CA32K_DEVICE=terminal $binary /V1; echo \$? > $work/rc" Enter
  wait_for 10 sh -c "tmux -L ca32k-soak capture-pane -p | grep -q '▀'" || { echo "run $i: no picture"; exit 1; }
  tmux -L ca32k-soak send-keys Escape
  wait_for 10 test -s "$work/rc" || { echo "run $i: did not end"; exit 1; }
  [ "$(cat "$work/rc")" = 0 ] || { echo "run $i: exit code $(cat "$work/rc")"; exit 1; }
done
tmux -L ca32k-soak send-keys "stty -a > $work/stty-after" Enter
wait_for 10 test -s "$work/stty-after"
diff "$work/stty-before" "$work/stty-after" || { echo "terminal modes changed"; exit 1; }
if leftover_processes; then echo "a process was left behind"; exit 1; fi
tmux -L ca32k-soak kill-server
echo "terminal device: $runs runs, all exit code 0, terminal modes unchanged, no process left"

echo "window device: $runs starts on Xvfb"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 10 sh -c "xdotool getdisplaygeometry >/dev/null 2>&1"
openbox >/dev/null 2>&1 &
# Window requests made before the window manager has settled can be lost: wait for it to
# announce itself on the root window.
wait_for 10 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
  { echo "openbox did not start"; exit 1; }
for ((i = 1; i <= runs; i++)); do
  CA32K_DEVICE=sdl "$binary" /V1 </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  # Esc goes to the program's visible window; until the program has ended, look the window up
  # again and repeat, as the window may still be being made when it is first found.
  end=$((SECONDS + 15))
  while alive "$pid" && [ $SECONDS -lt $end ]; do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
    if [ -n "$window" ]; then
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
      xdotool key --window "$window" Escape >/dev/null 2>&1 || true
    fi
    sleep 0.2
  done
  alive "$pid" && { echo "run $i: did not end"; cat "$work/err"; exit 1; }
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || { echo "run $i: exit code $rc"; cat "$work/err"; exit 1; }
  if xdotool search --pid "$pid" >/dev/null 2>&1; then echo "run $i: window left"; exit 1; fi
done
if leftover_processes; then echo "a process was left behind"; exit 1; fi
echo "window device: $runs runs, all exit code 0, no window and no process left"
