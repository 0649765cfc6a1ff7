#!/usr/bin/env bash
# The README's first picture: ca32k as a user first sees it, `ca32k /V2` with nothing else set
# (the default seed, pace, scale and brightness), full screen in its window on a 1280x800 desktop
# (Xvfb with openbox). About GENERATION generations in (at the default pace, 60 a second; the
# sleep before Pause may land a few off), Pause holds the program; the whole screen is then
# taken with xwd and written as a true-colour PNG (every pixel as the X server has it), named
# docs/default-look-SIZE.png unless told, and F9's line, which names the generation shown and
# the ca32k-render command that makes that screen, is printed after its name.
#   scripts/default-look.sh [OUT_FILE] [CA32K]
#   (CA32K default build/release/ca32k; GENERATION default 150; SIZE default 1280x800; MODE
#   default 2; BRIGHTNESS for CA32K_BRIGHTNESS, default unset)
set -euo pipefail
size=${SIZE:-1280x800}
out=${1:-docs/default-look-$size.png}
program=$(realpath "${2:-build/release/ca32k}")
generation=${GENERATION:-150}
mode=${MODE:-2}
work=$(mktemp -d)
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"
trap 'stop_program; stop_desktop; rm -rf "$work"' EXIT

start_desktop "$size"
start_in_window "$work/err" env -u CA32K_RATE -u CA32K_SCALE -u CA32K_DEVICE -u CA32K_SWEEP \
  ${BRIGHTNESS:+CA32K_BRIGHTNESS=$BRIGHTNESS} "$program" "/V$mode"
wait_for_key_focus
# Full screen has no title to read the generation from: the pace gives it, F9 tells it.
sleep "$(awk -v g="$generation" 'BEGIN { print g / 60 }')"
xdotool key Pause
sleep 1 # the held generation on the screen
xwd -root -silent >"$work/screen.xwd"
xdotool key F9
wait_for 10 grep -q "to recreate" "$work/err" || { cat "$work/err" >&2; exit 1; }
ffmpeg -loglevel error -y -i "$work/screen.xwd" -vf format=rgb24 -pix_fmt rgb24 "$out"
echo "$out"
grep "to recreate" "$work/err"
stop_program
