#!/usr/bin/env bash
# Pictures of the terminal's half blocks (docs/design.md, one in the README): ca32k-render --view
# in tmux panes of 160x50 and 80x24, in 256 colours and in true colour, held at one generation,
# captured with tmux capture-pane -e and drawn as PNGs (scripts/pane-to-png.py).
#   scripts/terminal-pictures.sh OUT_DIR [RENDER] [PREFIX]
#   (RENDER default build/test/ca32k-render; PREFIX default "after"; GENERATION default 150)
set -euo pipefail
out=$1
render=$(realpath "${2:-build/test/ca32k-render}")
prefix=${3:-after}
generation=${GENERATION:-150}
mkdir -p "$out"
socket=
trap '[ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
here=$(dirname "$0")

for size in 160x50 80x24; do
  for colours in 256 truecolor; do
    columns=${size%x*}
    rows=${size#*x}
    socket=ca32k-pictures-$$-$size-$colours
    # A pace of one generation in 100 s holds generation 1; Pause, then '.' steps one at a time.
    tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
      "CA32K_DEVICE=terminal CA32K_GRAPHICS=blocks CA32K_COLORS=$colours '$render' --mode 2 \
--seed 42 --view --rate 0.01; sleep 600"
    sleep 1
    tmux -L "$socket" send-keys -l $'\e[57362u'
    for ((i = 1; i < generation; i++)); do
      tmux -L "$socket" send-keys -l .
    done
    sleep 2
    tmux -L "$socket" capture-pane -e -p -N >"$out/capture.txt" # -N: a last cell may be a space
    python3 "$here/pane-to-png.py" "$out/capture.txt" "$out/$prefix-$size-$colours.png"
    rm -f "$out/capture.txt"
    tmux -L "$socket" kill-server
    socket=
    echo "$out/$prefix-$size-$colours.png"
  done
done
