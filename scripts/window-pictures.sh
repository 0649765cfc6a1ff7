#!/usr/bin/env bash
# Pictures of the window's scales (docs/design.md): the whole screen of a 1280x800 desktop
# showing 640x480 and of a 1920x1080 one showing 800x600 (Xvfb with openbox), full screen as
# the window opens, held at one generation of a fixed run (ca32k-render --view, the same window;
# Pause, then '.' steps one generation at a time), taken with xwd and made PNGs by ffmpeg at half
# the screen's size in 256 colours, small enough for the page.
#   scripts/window-pictures.sh [OUT_DIR] [RENDER]
#   (OUT_DIR default docs/window, RENDER default build/release/ca32k-render; GENERATION default
#   150; SCALE_SETTING for CA32K_SCALE and BRIGHTNESS for CA32K_BRIGHTNESS, default unset; PREFIX
#   of the names, default "defaults")
set -euo pipefail
out=${1:-docs/window}
render=$(realpath "${2:-build/release/ca32k-render}")
generation=${GENERATION:-150}
prefix=${PREFIX:-defaults}
work=$(mktemp -d)
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"
trap 'stop_program; stop_desktop; rm -rf "$work"' EXIT
mkdir -p "$out"

for shot in "1280x800 2" "1920x1080 3"; do
  size=${shot% *}
  mode=${shot#* }
  start_desktop "$size"
  # A pace of one generation in 100 s holds generation 1 until Pause; then '.' steps.
  start_in_window "$work/err" \
    env ${SCALE_SETTING:+CA32K_SCALE=$SCALE_SETTING} ${BRIGHTNESS:+CA32K_BRIGHTNESS=$BRIGHTNESS} \
    CA32K_DEVICE=sdl "$render" --mode "$mode" --seed 42 --view --rate 0.01
  wait_for_key_focus
  xdotool key Pause
  for ((i = 1; i < generation; i++)); do
    xdotool key period
  done
  sleep 2 # the last generation shown
  xwd -root -silent >"$work/screen.xwd"
  picture=$out/$prefix-$size.png
  ffmpeg -loglevel error -y -i "$work/screen.xwd" -vf "format=rgb24,scale=iw/2:ih/2:flags=area,split[a][b];\
[a]palettegen=max_colors=256:stats_mode=full[p];[b][p]paletteuse=dither=none" "$picture"
  echo "$picture"
  stop_program
  stop_desktop
done
