#!/usr/bin/env bash
# The xscreensaver display's wrapper: each line of options against what it hands ca32k, here a
# stand-in that prints its arguments and settings, and bad values refused before ca32k starts.
#   saver_options_test.sh path/to/ca32k-saver.in
set -uo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/ca32k" <<'STUB'
#!/bin/sh
echo "$* | rate=$CA32K_RATE device=$CA32K_DEVICE window=${XSCREENSAVER_WINDOW-none}"
STUB
sed "s|@CA32K_SAVER_PROGRAM@|$work/ca32k|" "$template" >"$work/ca32k-saver"
chmod +x "$work/ca32k" "$work/ca32k-saver"

failures=0
check() {
    local expected=$1
    shift
    local got
    got=$(env -u XSCREENSAVER_WINDOW -u CA32K_RATE "$work/ca32k-saver" "$@" 2>&1)
    if [ "$got" != "$expected" ]; then
        echo "FAIL: ca32k-saver $*"
        echo "  expected: $expected"
        echo "  got:      $got"
        failures=$((failures + 1))
    fi
}
refuse() {
    local message=$1
    shift
    local got status
    got=$(env -u XSCREENSAVER_WINDOW "$work/ca32k-saver" "$@" 2>&1)
    status=$?
    if [ "$status" -ne 2 ] || [[ "$got" != *"$message"* ]] || [[ "$got" == *"rate="* ]]; then
        echo "FAIL: ca32k-saver $* should be refused with '$message' and exit 2"
        echo "  got (exit $status): $got"
        failures=$((failures + 1))
    fi
}

check "/V2 /R1 /W0 | rate=60 device=sdl window=none"
check "/V1 /R1 /W0 | rate=60 device=sdl window=none" --root --mode 1
check "/V3 /R65535 /W0.5 /G | rate=2.5 device=sdl window=none" \
    -root -mode 3 -seed 65535 -grey -window 0.5 -rate 2.5
check "/V3 /R0 /W.25 | rate=1000000 device=sdl window=none" --mode=3 --seed=0 --window=.25 --rate=1000000
check "/V2 /R1 /W0 /G | rate=60 device=sdl window=none" --gray
check "/V2 /R1 /W0 | rate=max device=sdl window=none" --rate 120 --rate max
check "/V1 /R7 /W0 | rate=60 device=sdl window=none" --mode 3 --seed 5 --mode 1 --seed 7
check "/V2 /R1 /W0 | rate=60 device=sdl window=0x2a" --window-id 0x2a
check "/V2 /R1 /W0 | rate=60 device=sdl window=4194305" --window-id 4194305
# The ends of ca32k's own ranges, with zeros that do not count; a window id read as ca32k
# reads it (0123 is decimal 123 on both sides, never octal).
check "/V2 /R1 /W0.9 | rate=0.1 device=sdl window=0123" --rate 0.1 --window 0.9 --window-id 0123
check "/V2 /R1 /W000.900 | rate=1000000.000 device=sdl window=4294967295" \
    --rate 1000000.000 --window 000.900 --window-id 4294967295
check "/V2 /R1 /W0 | rate=00.10 device=sdl window=0xFFFFFFFF" --rate 00.10 --window-id 0xFFFFFFFF

check "usage: ca32k-saver [--root] [--mode 1|2|3] [--seed N] [--random-seed] [--grey] [--window F] [--rate G|max] [--window-id ID]" \
    --mode 3 --help

refuse "--mode is 1" --mode 4
refuse "--mode is 1" --mode ''
refuse "--seed is a whole number" --seed -1
refuse "--seed is a whole number" --seed 65536
refuse "--seed is a whole number" --seed 0000012345678
refuse "--seed is a whole number" --seed 1e3
refuse "--seed is a whole number" --seed '$(touch x)'
refuse "--window is a factor" --window abc
refuse "--window is a factor" --window -0.5
refuse "--window is a factor" --window 1.2.3
refuse "--window is a factor" --window .
refuse "--rate is generations a second" --rate fast
refuse "--rate is generations a second" --rate '60;x'
refuse "--rate needs a value" --rate
for rate in 0 0.0 .09 0.0999 1000000.5 1000001 99999999999; do
    refuse "--rate is generations a second (0.1 to 1000000)" --rate "$rate"
done
for window in 5 1 0.91 0.95 1.0; do
    refuse "--window is a factor from 0 to 0.9" --window "$window"
done
for id in 0 000 0x0 4294967296 99999999999 0x100000000 12ab 0x12z -1; do
    refuse "--window-id is a window number" --window-id "$id"
done
refuse "--grey takes no value" --grey=1
refuse "--window-id is a window number" --window-id 0x
refuse "--window-id is a window number" --window-id 12z
refuse "unknown option: bogus" --bogus
refuse "unknown option: /V1" /V1

# A new seed each time: some seed from 0 to 65535, and not the same one every time.
seeds=$(for _ in 1 2 3 4 5 6; do "$work/ca32k-saver" --seed 9 --random-seed; done | cut -d' ' -f2 | sort -u)
if ! grep -q -x -E '/R[0-9]{1,5}' <<<"$seeds" || [ "$(wc -l <<<"$seeds")" -lt 2 ]; then
    echo "FAIL: --random-seed gave: $seeds"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "ca32k-saver: every option line passed"
