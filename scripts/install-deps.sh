#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build and the tests need, asking for sudo when not
# run as root. Packages already there are skipped.
#   scripts/install-deps.sh             every list in scripts/packages/
#   scripts/install-deps.sh base sdl    only scripts/packages/base.txt and sdl.txt
set -euo pipefail
cd "$(dirname "$0")/.."

lists=(scripts/packages/*.txt)
if [ $# -gt 0 ]; then
  lists=()
  for name in "$@"; do
    lists+=("scripts/packages/$name.txt")
  done
fi
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing ${#missing[@]} Debian packages (and what they need): ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "Installed."
