#!/usr/bin/env bash
# Builds the Debian package build/package/ca32k_VERSION_ARCH.deb: ca32k and ca32k-render,
# their manual pages, the desktop launcher and the xscreensaver display. The programs are
# built with all of Debian's hardening flags (dpkg-buildflags); the package's dependencies
# come from the shared libraries they use (dpkg-shlibdeps). Both devices are asked for: the
# package never leaves one out for want of a library.
#   scripts/package.sh        then: sudo apt-get install ./build/package/ca32k_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh base sdl package
jobs=$(nproc)

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCA32K_TESTS=OFF -DCA32K_BENCHMARKS=OFF -DCA32K_WITH_SDL=ON -DCA32K_WITH_TERMINAL=ON >/dev/null
cmake --build build/package -j "$jobs" --target ca32k ca32k-render compressed_docs
rm -f build/package/ca32k_*.deb
if ! (cd build/package && cpack -G DEB >cpack.log 2>&1); then
  cat build/package/cpack.log
  exit 1
fi
ls build/package/ca32k_*.deb
