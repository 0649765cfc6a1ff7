#!/usr/bin/env bash
# The device options: the whole tree built, and its tests run, once without the window device
# (-DCA32K_WITH_SDL=OFF) and once without the terminal device (-DCA32K_WITH_TERMINAL=OFF), so
# that each can be left out and neither comes to need the other. Each program is checked to
# hold no code of the device left out. Built at -O1 without the benchmarks, which keeps it to
# about 3 minutes of CPU time a build.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

# The symbol that tells whether a program has the device, by the option's name.
declare -A device_symbol=([SDL]="ca32k::open_sdl_device" [TERMINAL]="ca32k::open_terminal_device")

for part in SDL TERMINAL; do
  build=build/without-${part,,}
  echo "--- -DCA32K_WITH_$part=OFF"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=DeviceOptions \
    -DCMAKE_CXX_FLAGS_DEVICEOPTIONS=-O1 -DCA32K_WERROR=ON -DCA32K_BENCHMARKS=OFF \
    -DCA32K_WITH_SDL=ON -DCA32K_WITH_TERMINAL=ON "-DCA32K_WITH_$part=OFF" >/dev/null
  if ! cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1; then
    grep -E -B2 -A12 'error|FAILED' "$build/build.log" | head -80
    echo "the build without CA32K_WITH_$part failed (all of it in $build/build.log)"
    exit 1
  fi
  for program in ca32k ca32k-render; do
    if nm -C "$build/$program" | grep -q "${device_symbol[$part]}("; then
      echo "$program was built with CA32K_WITH_$part=OFF but has ${device_symbol[$part]}"
      exit 1
    fi
  done
  ctest --test-dir "$build" -j "$jobs" --timeout 300 --output-on-failure >"$build/ctest.log" 2>&1 || {
    grep -E -A40 'Failed|\*\*\*' "$build/ctest.log" | head -120
    echo "tests failed without CA32K_WITH_$part (all of it in $build/ctest.log)"
    exit 1
  }
  tail -n 3 "$build/ctest.log"
done
