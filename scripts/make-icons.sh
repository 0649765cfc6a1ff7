#!/usr/bin/env bash
# Makes the launcher's icons in packaging/icons/ from the system's own pixels: a small window
# round the centre of a 320x200 run, 64x64 as it is and 128x128 with each pixel doubled.
#   scripts/make-icons.sh [path/to/ca32k-render]
set -euo pipefail
cd "$(dirname "$0")/.."
render=${1:-build/release/ca32k-render}
if [ ! -x "$render" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCA32K_TESTS=OFF \
    -DCA32K_BENCHMARKS=OFF >/dev/null
  cmake --build build/release --target ca32k-render
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scale in 1 2; do
  size=$((64 * scale))
  "$render" --mode 1 --seed 3 --window 0.84 --generations 40 --scale "$scale" --quiet \
    --png "$work/screen-$scale.png"
  # The window is 52x34 pixels from (134, 83); the square centred on it starts at (128, 68).
  ffmpeg -loglevel error -y -i "$work/screen-$scale.png" \
    -vf "crop=$size:$size:$((128 * scale)):$((68 * scale))" "packaging/icons/ca32k-$size.png"
  echo "packaging/icons/ca32k-$size.png"
done
