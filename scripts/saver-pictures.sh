#!/usr/bin/env bash
# Pictures of the screen saver for the README: ca32k-saver run by a real xscreensaver on a
# virtual screen (Xvfb) of each size, with the given options, a screenshot of the whole screen
# once the pattern has run a few seconds, shrunk (ffmpeg, each picture pixel a screen pixel it
# stands for) to a small PNG, OUT_DIR/NAME-SIZE.png.
#   scripts/saver-pictures.sh OUT_DIR NAME "SAVER OPTIONS" [CA32K] [SIZES]
#   (CA32K default build/release/ca32k; SIZES default "1280x800 1920x1080"; WIDTH, the
#   pictures' width, default 320)
# For instance the README's, before and after the saver's settings were chosen:
#   scripts/saver-pictures.sh docs saver-before '--mode 2 --fixed-seed --seed 1 --scale integer --new-pattern 0'
#   scripts/saver-pictures.sh docs saver-after '--fixed-seed --seed 7'
# xscreensaver runs no displays for root: as root it runs as nobody.
set -euo pipefail
out=$(realpath "$1")
name=$2
options=$3
program=$(realpath "${4:-build/release/ca32k}")
sizes=${5:-1280x800 1920x1080}
picture_width=${WIDTH:-320}
here=$(cd "$(dirname "$0")" && pwd)
picture=$here/../tests/packaging/xwd_picture.py
for tool in xscreensaver xscreensaver-command Xvfb xwd python3 ffmpeg; do
  command -v "$tool" >/dev/null || { echo "saver-pictures.sh: needs $tool" >&2; exit 2; }
done
# shellcheck source=lib/desktop.sh
. "$here/lib/desktop.sh"

work=$(mktemp -d)
xvfb_pid=
saver_pid=
finish() {
  [ -z "$saver_pid" ] || kill "$saver_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

mkdir -p "$work/bin" "$work/home" "$out"
cp "$program" "$work/bin/ca32k"
sed "s|@CA32K_SAVER_PROGRAM@|$work/bin/ca32k|" "$here/../packaging/ca32k-saver.in" \
  >"$work/bin/ca32k-saver"
cat >"$work/home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	"ca32k"  ca32k-saver --root $options  \n\\
SETTINGS
chmod 755 "$work" "$work/bin" "$work/bin/ca32k" "$work/bin/ca32k-saver"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

for size in $sizes; do
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
  display=:$(head -n 1 "$work/display")
  run() {
    "${as_user[@]}" env -i HOME="$work/home" DISPLAY="$display" PATH="$work/bin:/usr/bin:/bin" "$@"
  }
  run xscreensaver -no-splash >/dev/null 2>&1 &
  saver_pid=$!
  wait_for 60 run xscreensaver-command -version >/dev/null 2>&1 ||
    { echo "xscreensaver did not start" >&2; exit 1; }
  run xscreensaver-command -activate >/dev/null
  lit() {
    xwd -display "$display" -root -silent >"$work/shot.xwd" &&
      python3 -c "import sys; sys.exit(0 if $(python3 "$picture" "$work/shot.xwd") > 0.05 else 1)"
  }
  wait_for 60 lit || { echo "nothing drawn on $size" >&2; exit 1; }
  sleep 5 # a few hundred generations: the pattern as it looks once it runs
  xwd -display "$display" -root -silent >"$work/shot.xwd"
  python3 "$picture" "$work/shot.xwd" --png "$work/shot.png" >/dev/null
  ffmpeg -v error -y -i "$work/shot.png" -vf "scale=$picture_width:-1:flags=neighbor" \
    "$out/$name-$size.png"
  echo "$out/$name-$size.png"
  kill "$saver_pid" "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  saver_pid=
  xvfb_pid=
done
