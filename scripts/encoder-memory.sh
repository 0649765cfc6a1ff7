#!/usr/bin/env bash
# Prints ffmpeg's peak memory (its largest resident set) while ca32k-render writes a video of the
# largest frames it allows, 800x600 enlarged 8 times (6400x4800), in each format: H.264, H.264
# lossless, VP9, VP9 lossless, GIF. Not a test: the figures depend on the machine and its cores.
#   scripts/encoder-memory.sh [GENERATIONS] [RENDER]   (defaults: 60, build/test/ca32k-render)
#   MODE and SCALE choose other frames (defaults 3 and 8).
set -euo pipefail
generations=${1:-60}
render=$(realpath "${2:-build/test/ca32k-render}")
mode=${MODE:-3}
scale=${SCALE:-8}
ffmpeg=$(command -v ffmpeg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An ffmpeg in front of the real one that notes the peak of the real one when it ends.
mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<WRAPPER
#!/usr/bin/env python3
import os, resource, subprocess, sys
try:
    os.fstat(3)
    passed = (3,)  # the open video file, when ca32k-render hands it over
except OSError:
    passed = ()
status = subprocess.call(["$ffmpeg"] + sys.argv[1:], pass_fds=passed)
with open("$work/peak", "w") as peak:
    peak.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(status)
WRAPPER
chmod +x "$work/bin/ffmpeg"

echo "ffmpeg's peak memory, --mode $mode --scale $scale, $generations generations, $(nproc) cores"
printf '%-22s %12s %10s %6s\n' format "peak (MiB)" "time (s)" exit
for format in mp4 mp4:lossless webm webm:lossless gif; do
  extension=${format%%:*}
  options=()
  [ "$format" != "$extension" ] && options=(--lossless)
  rm -f "$work/peak"
  start=$SECONDS
  status=0
  PATH="$work/bin:$PATH" "$render" --mode "$mode" --scale "$scale" --generations "$generations" \
    --quiet --video "$work/run.$extension" "${options[@]}" || status=$?
  peak_kib=$(cat "$work/peak" 2>/dev/null || echo 0)
  printf '%-22s %12d %10d %6d\n' "$format" $((peak_kib / 1024)) $((SECONDS - start)) "$status"
  rm -f "$work/run.$extension"
done
