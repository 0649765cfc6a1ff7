#!/usr/bin/env bash
# Prints what the pace leaves of the CPU and how near it keeps to the asked rate. Not a test:
# the figures depend on the machine.
#  1. CPU use of `ca32k /V2` at the default pace (and flat out, for comparison) over a span of
#     SPAN seconds, on the window device (Xvfb with openbox, Mesa's software renderer; also held
#     by Pause, an unchanged screen) and on the terminal device (a 160x50 tmux pane, 24-bit
#     colour): user+system time over wall time,
#     per thread from /proc/PID/task/*/stat (the sweep's thread is the main one, the device's
#     own is named ca32k-window or ca32k-terminal), and what the X server or tmux spend on top.
#  2. The terminals at the default pace: `ca32k /V3` in a 160x50 tmux pane in 24-bit colour and
#     in 256 colours, in kitty through its graphics protocol (160x50 cells), and `ca32k /V2` in
#     `xterm -ti vt340` through sixel (160x50 cells): the process, the terminal's thread, the
#     terminal program itself, the frames a second written (counted by a uprobe on the
#     terminal writer's write_frame, with perf; "-" without it) and what they weigh (the bytes the
#     process wrote, /proc/PID/io).
#  3. Generations a second measured against those asked (60, 10, 1000, max) in each mode,
#     through ca32k-render --view --bench, which paces with the same platform code.
#   scripts/pace-figures.sh [BUILD]   (default build/release, with ca32k and ca32k-render)
#   SPAN=30 (the default) seconds of each CPU measurement; MODES="1 2 3"; RATES="60 10 1000 max";
#   PARTS="cpu terminals rates" (the default) chooses the parts, DEVICES="window terminal" the
#   devices of the CPU part, CPU_MODE=2 its mode; SDL_RENDER_DRIVER (SDL's own setting) names the
#   window's renderer; TERMINALS="tmux-truecolor tmux-256 kitty xterm-sixel" (the default) the
#   terminals of the terminals part.
set -euo pipefail
build=$(realpath "${1:-build/release}")
ca32k=$build/ca32k
render=$build/ca32k-render
span=${SPAN:-30}
modes=${MODES:-1 2 3}
rates=${RATES:-60 10 1000 max}
parts=${PARTS:-cpu terminals rates}
devices=${DEVICES:-window terminal}
cpu_mode=${CPU_MODE:-2}
terminals=${TERMINALS:-tmux-truecolor tmux-256 kitty xterm-sixel}
work=$(mktemp -d)
socket=ca32k-pace-$$
ticks=$(getconf CLK_TCK)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  tmux -L "$socket-rates" kill-server 2>/dev/null || true
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${emulator_pid:-}" ] && kill "$emulator_pid" 2>/dev/null
  [ -n "${probe:-}" ] && perf probe -q -d "probe_ca32k:$probe" 2>/dev/null
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

# "tid name ticks" for each thread of a process (utime + stime, fields 14 and 15 of stat; the
# name in parentheses may hold blanks).
thread_ticks() { # pid
  local task
  for task in /proc/"$1"/task/*; do
    [ -r "$task/stat" ] || continue
    awk -v tid="${task##*/}" '{ line = $0; sub(/^.*\) /, "", line); split(line, f, " ");
      name = $0; sub(/^[^(]*\(/, "", name); sub(/\).*$/, "", name); gsub(/ /, "_", name);
      print tid, name, f[12] + f[13] }' "$task/stat"
  done
}
process_ticks() { # pid
  awk '{ line = $0; sub(/^.*\) /, "", line); split(line, f, " "); print f[12] + f[13] }' \
    /proc/"$1"/stat
}

# Per-thread CPU use of `pid` over `span` seconds, grouped: the sweep's thread (the main one),
# the window's or the terminal's thread, the software renderer's threads, the rest; and
# `other_pid`'s share.
cpu_use() { # label pid other_pid other_label
  local label=$1 pid=$2 other=$3 other_label=$4 start end other_start other_end begin finish
  begin=$(date +%s.%N)
  thread_ticks "$pid" >"$work/before"
  other_start=$(process_ticks "$other")
  sleep "$span"
  thread_ticks "$pid" >"$work/after"
  other_end=$(process_ticks "$other")
  finish=$(date +%s.%N)
  awk -v pid="$pid" -v ticks="$ticks" -v wall="$(echo "$finish - $begin" | bc)" \
    -v other=$((other_end - other_start)) -v label="$label" -v other_label="$other_label" '
    FNR == NR { before[$1] = $3; next }
    { used = $3 - before[$1]; group = "other threads"
      if ($1 == pid) group = "sweep thread"
      else if ($2 == "ca32k-window") group = "window thread"
      else if ($2 == "ca32k-terminal") group = "terminal thread"
      else if ($2 ~ /^llvmpipe/) group = "software renderer"
      sum[group] += used; total += used }
    END {
      printf "%s: process %.1f%% of a core", label, total * 100 / ticks / wall
      split("sweep thread,window thread,terminal thread,software renderer,other threads", order, ",")
      for (i = 1; i <= 5; i++) if (order[i] in sum)
        printf "; %s %.1f%%", order[i], sum[order[i]] * 100 / ticks / wall
      printf "; %s %.1f%%\n", other_label, other * 100 / ticks / wall }' \
    "$work/before" "$work/after"
}

start_desktop

# The window of `ca32k` (started with its arguments and environment) measured, then ended.
measure_window() { # label, then what to run
  local label=$1
  shift
  start_in_window "$work/err" "$@"
  sleep 2
  if [[ $label == *paused* ]]; then
    xdotool key Pause
    sleep 1
  fi
  cpu_use "$label" "$program_pid" "$xvfb_pid" "Xvfb"
  stop_program
}

[[ " $parts " == *" cpu "* ]] &&
  echo "CPU use of ca32k /V$cpu_mode over ${span} s (100% is one core)"
for rate in 60 max; do
  [[ " $parts " == *" cpu "* ]] || break
  if [[ " $devices " == *" window "* ]]; then
    measure_window "window, CA32K_RATE=$rate" \
      env CA32K_DEVICE=sdl CA32K_RATE="$rate" "$ca32k" "/V$cpu_mode"
    [ "$rate" = 60 ] && measure_window "window, CA32K_RATE=$rate, paused" \
      env CA32K_DEVICE=sdl CA32K_RATE="$rate" "$ca32k" "/V$cpu_mode"
  fi

  [[ " $devices " == *" terminal "* ]] || continue
  tmux -L "$socket" new-session -d -x 160 -y 50 \
    "CA32K_DEVICE=terminal COLORTERM=truecolor CA32K_RATE=$rate exec $ca32k /V$cpu_mode"
  program_pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
  tmux_pid=$(tmux -L "$socket" display-message -p '#{pid}')
  sleep 2
  cpu_use "terminal, CA32K_RATE=$rate" "$program_pid" "$tmux_pid" "tmux"
  tmux -L "$socket" kill-server
  program_pid=
done

# The terminals: the emulator runs `ca32k` through a script that writes its process id.
frame_probe() { # sets probe: a uprobe on TerminalWriter::write_frame, when perf can place one
  local address
  command -v perf >/dev/null || return 0
  address=$(nm "$ca32k" | awk '/TerminalWriter11write_frame/ && !found { print $1; found = 1 }')
  [ -n "$address" ] || return 0
  perf probe -q -x "$ca32k" -a "ca32k_frames_$$=0x$address" 2>/dev/null && probe=ca32k_frames_$$
  return 0
}
write_run_script() { # mode, environment...
  local mode=$1
  shift
  printf '#!/bin/sh\necho $$ >%s/pid\nexec env CA32K_DEVICE=terminal %s %s %s 2>%s/err\n' \
    "$work" "$*" "$ca32k" "$mode" "$work" >"$work/run.sh"
  chmod +x "$work/run.sh"
}
terminal_use() { # label pid emulator_pid emulator_label
  local label=$1 pid=$2 written_before written_after line frames=- counter=
  written_before=$(awk '/^wchar/ { print $2 }' /proc/"$pid"/io)
  if [ -n "${probe:-}" ]; then
    perf stat -x, -e "probe_ca32k:$probe" -p "$pid" -o "$work/frames" -- sleep "$span" &
    counter=$!
  fi
  line=$(cpu_use "$label" "$pid" "$3" "$4")
  [ -n "$counter" ] && wait "$counter"
  written_after=$(awk '/^wchar/ { print $2 }' /proc/"$pid"/io)
  [ -n "${probe:-}" ] && frames=$(awk -F, -v s="$span" '$3 ~ /probe_ca32k/ { printf "%.1f", $1 / s }' \
    "$work/frames")
  awk -v line="$line" -v frames="$frames" -v bytes=$((written_after - written_before)) -v s="$span" \
    'BEGIN { per_second = bytes / s
      per_frame = frames == "-" || frames == 0 ? "-" : sprintf("%.1f KB", per_second / frames / 1000)
      printf "%s; %s frames a second, %.2f MB a second written, %s a frame\n", line, frames,
        per_second / 1e6, per_frame }'
}
run_in_terminal() { # name
  rm -f "$work/pid"
  case $1 in
  tmux-truecolor | tmux-256)
    local colours=truecolor
    [ "$1" = tmux-256 ] && colours=256
    write_run_script /V3 "CA32K_COLORS=$colours CA32K_GRAPHICS=blocks"
    tmux -L "$socket" new-session -d -x 160 -y 50 "$work/run.sh"
    emulator_pid=$(tmux -L "$socket" display-message -p '#{pid}')
    emulator_label=tmux ;;
  kitty)
    write_run_script /V3 "CA32K_GRAPHICS=auto"
    LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o font_size=10 -o remember_window_size=no \
      -o initial_window_width=160c -o initial_window_height=50c "$work/run.sh" \
      >/dev/null 2>&1 &
    emulator_pid=$!
    emulator_label=kitty ;;
  xterm-sixel)
    write_run_script /V2 "CA32K_GRAPHICS=auto"
    xterm -ti vt340 -geometry 160x50+0+0 -e "$work/run.sh" >/dev/null 2>&1 &
    emulator_pid=$!
    emulator_label=xterm ;;
  esac
  wait_for 20 test -s "$work/pid" || { echo "$1 did not start ca32k" >&2; exit 1; }
  program_pid=$(cat "$work/pid")
  sleep 3 # past the terminal's answers and the first frames
  terminal_use "$1, CA32K_RATE=60" "$program_pid" "$emulator_pid" "$emulator_label"
  kill -TERM "$program_pid" 2>/dev/null
  wait_for 10 sh -c "! kill -0 $program_pid 2>/dev/null" || true
  program_pid=
  if [ "$emulator_label" = tmux ]; then
    tmux -L "$socket" kill-server 2>/dev/null || true
  else
    kill "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
  fi
  emulator_pid=
}

if [[ " $parts " == *" terminals "* ]]; then
  frame_probe
  echo
  echo "The terminals at 60 a second over ${span} s: /V3 (/V2 in xterm), 160x50 cells"
  for terminal in $terminals; do
    run_in_terminal "$terminal"
  done
fi

# ca32k-render's second bench line: generations a second by the wall clock, device included.
# The first generation comes at once, so N paced generations span N-1 periods: the rate is
# counted over those.
measured() { # file generations rate
  sed -n 's/^bench: with the device: \([0-9.]*\) generations a second.*/\1/p' "$1" |
    awk -v n="$2" -v rate="$3" '{ printf "%.1f", rate == "max" ? $1 : $1 * (n - 1) / n }'
}
generations_for() { # rate mode
  case $1 in
  max) if [ "$2" = 1 ]; then echo 20000; else echo 3000; fi ;;
  *) awk -v r="$1" 'BEGIN { n = int(r * 3); print (n < 20 ? 20 : n) }' ;;
  esac
}

[[ " $parts " == *" rates "* ]] || exit 0
tmux -L "$socket-rates" new-session -d -x 160 -y 50 "bash --norc --noprofile"
on_terminal() { # file, ca32k-render arguments...
  local out=$1
  shift
  rm -f "$work/rc"
  tmux -L "$socket-rates" send-keys "CA32K_DEVICE=terminal COLORTERM=truecolor $render $* \
>$out 2>$work/err; echo \$? >$work/rc" Enter
  wait_for 600 test -s "$work/rc" || { echo "terminal run did not end" >&2; return 1; }
}

echo
echo "generations a second, asked and measured (ca32k-render --view --bench, device included)"
for mode in $modes; do
  for rate in $rates; do
    generations=$(generations_for "$rate" "$mode")
    args="--mode $mode --generations $generations --bench --quiet --view --rate $rate"
    # shellcheck disable=SC2086
    CA32K_DEVICE=sdl "$render" $args </dev/null >"$work/window" 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    on_terminal "$work/terminal" "$args"
    printf 'mode %s, asked %s, %s generations: window %s, terminal %s\n' "$mode" "$rate" \
      "$generations" "$(measured "$work/window" "$generations" "$rate")" \
      "$(measured "$work/terminal" "$generations" "$rate")"
  done
done
