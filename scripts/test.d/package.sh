#!/usr/bin/env bash
# The Debian package: builds it (scripts/package.sh), has lintian check it (no error and no
# warning), validates its desktop entry and screen-saver settings, compares what it holds with
# the list below, and runs the packaged programs from an unpacked copy.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh package-tests
scripts/package.sh >/dev/null
deb=$(ls build/package/ca32k_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

echo "--- lintian $deb"
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit $status)"

# Everything the package installs, and nothing else.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort >"$work/files"
sort >"$work/expected" <<'FILES'
./usr/bin/ca32k
./usr/bin/ca32k-render
./usr/libexec/xscreensaver/ca32k-saver
./usr/share/applications/ca32k.desktop
./usr/share/doc/ca32k/changelog.gz
./usr/share/doc/ca32k/copyright
./usr/share/icons/hicolor/128x128/apps/ca32k.png
./usr/share/icons/hicolor/64x64/apps/ca32k.png
./usr/share/man/man1/ca32k-render.1.gz
./usr/share/man/man1/ca32k.1.gz
./usr/share/xscreensaver/config/ca32k-saver.xml
FILES
diff -u "$work/expected" "$work/files" || fail "the package holds other files than these"

dpkg-deb --extract "$deb" "$work/root"
root=$work/root
desktop-file-validate "$root/usr/share/applications/ca32k.desktop" || fail "desktop entry"
xmllint --noout "$root/usr/share/xscreensaver/config/ca32k-saver.xml" || fail "settings XML"

version=$(dpkg-deb --field "$deb" Version)
logged=$(zcat "$root/usr/share/doc/ca32k/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$logged" = "$version" ] || fail "the changelog's last entry is $logged, the package $version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libpng16-16 libsdl2-2.0-0 libssl3; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

# xscreensaver pairs a display with its settings by name, and turns each setting into the
# options written in the settings file: the wrapper must take every one of them.
saver=$root/usr/libexec/xscreensaver/ca32k-saver
settings=$root/usr/share/xscreensaver/config/ca32k-saver.xml
name=$(xmllint --xpath 'string(/screensaver/@name)' "$settings")
[ "$name" = "$(basename "$saver")" ] || fail "the settings are for '$name'"
grep -q -x "program='/usr/bin/ca32k'" "$saver" || fail "the wrapper does not start /usr/bin/ca32k"
printf '#!/bin/sh\necho "$*"\n' >"$work/stand-in"
chmod +x "$work/stand-in"
sed "s|^program=.*|program='$work/stand-in'|" "$saver" >"$work/ca32k-saver"
# Each choice and switch as written, each number at both ends of its range.
mapfile -t settings_options < <(xmllint --xpath \
  '//@arg-set | //@arg-unset | //command/@arg' "$settings" | sed -E 's/^ *[a-z-]+="(.*)"$/\1/')
for ((i = 1; i <= $(xmllint --xpath 'count(//number)' "$settings"); i++)); do
  number_option=$(xmllint --xpath "string((//number)[$i]/@arg)" "$settings")
  for end in low high; do
    value=$(xmllint --xpath "string((//number)[$i]/@$end)" "$settings")
    settings_options+=("${number_option//%/$value}")
  done
done
for option in "${settings_options[@]}"; do
  # shellcheck disable=SC2086 # an option and its value, as xscreensaver splits them
  sh "$work/ca32k-saver" $option >/dev/null || fail "the wrapper refuses '$option'"
done
[ "${#settings_options[@]}" -ge 7 ] || fail "only ${#settings_options[@]} settings found"

# The packaged programs, run from the unpacked copy.
for program in ca32k ca32k-render; do
  said=$("$root/usr/bin/$program" --version </dev/null 2>&1) || true
  [ "$said" = "$program $version" ] || fail "$program --version: $said"
done
status=0
"$root/usr/bin/ca32k" /V0 </dev/null >"$work/out" 2>&1 || status=$?
[ "$status" -eq 255 ] && [ ! -s "$work/out" ] || fail "ca32k /V0: exit $status, $(cat "$work/out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed"
  exit 1
fi
echo "the package: lintian clean, its launcher and settings valid, its programs run"
