#!/usr/bin/env bash
# The xscreensaver display's wrapper: each line of options against what it hands ca32k, here a
# stand-in that prints its arguments and settings, and bad values refused before ca32k starts.
#   saver_options_test.sh path/to/ca32k-saver.in path/to/rate_texts.txt path/to/brightness_texts.txt
set -uo pipefail
template=$1
rate_texts=$2
brightness_texts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/ca32k" <<'STUB'
#!/bin/sh
echo "$* | rate=$CA32K_RATE scale=$CA32K_SCALE new=$CA32K_NEW_PATTERN bright=$CA32K_BRIGHTNESS device=$CA32K_DEVICE window=${XSCREENSAVER_WINDOW-none}"
STUB
sed "s|@CA32K_SAVER_PROGRAM@|$work/ca32k|" "$template" >"$work/ca32k-saver"
chmod +x "$work/ca32k" "$work/ca32k-saver"

failures=0
check() {
    local expected=$1
    shift
    local got
    got=$(env -u XSCREENSAVER_WINDOW -u CA32K_RATE -u CA32K_SCALE -u CA32K_NEW_PATTERN \
        -u CA32K_BRIGHTNESS "$work/ca32k-saver" "$@" 2>&1)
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

# Of each line, what ca32k is given with the settings file's defaults, from --fixed-seed on.
check "/V1 /R1 /W0 | rate=60 scale=fit new=5 bright=1 device=sdl window=none" --fixed-seed
check "/V1 /R1 /W0 | rate=60 scale=fit new=5 bright=1 device=sdl window=none" --root --fixed-seed --mode 1
check "/V3 /R65535 /W0.5 /G | rate=2.5 scale=integer new=0 bright=2.5 device=sdl window=none" \
    -root -mode 3 -scale integer -new-pattern 0 -fixed-seed -seed 65535 -grey -window 0.5 -rate 2.5 \
    -brightness 2.5
check "/V3 /R0 /W.25 | rate=1000000 scale=fit new=0.5 bright=1 device=sdl window=none" \
    --mode=3 --new-pattern=0.5 --fixed-seed --seed=0 --window=.25 --rate=1000000
check "/V2 /R1 /W0 /G | rate=60 scale=fit new=5 bright=1 device=sdl window=none" --fixed-seed --mode 2 --gray
check "/V1 /R1 /W0 | rate=max scale=integer new=5 bright=exact device=sdl window=none" \
    --fixed-seed --rate 120 --rate max --scale fit --scale integer --brightness 3 --brightness=exact
check "/V1 /R7 /W0 | rate=60 scale=fit new=1440 bright=1 device=sdl window=none" \
    --fixed-seed --mode 3 --seed 5 --mode 1 --seed 7 --new-pattern 3 --new-pattern 1440
check "/V1 /R1 /W0 | rate=60 scale=fit new=5 bright=1 device=sdl window=0x2a" --fixed-seed --window-id 0x2a
check "/V1 /R1 /W0 | rate=60 scale=fit new=5 bright=1 device=sdl window=4194305" \
    --random-seed --fixed-seed --window-id 4194305
# The ends of ca32k's own ranges, with zeros that do not count; a window id read as ca32k
# reads it (0123 is decimal 123 on both sides, never octal).
check "/V1 /R1 /W0.9 | rate=0.01 scale=fit new=0000.0 bright=1.0 device=sdl window=0123" \
    --fixed-seed --rate 0.01 --window 0.9 --window-id 0123 --new-pattern 0000.0 --brightness 1.0
check "/V1 /R1 /W000.900 | rate=1000000.000 scale=fit new=1440.000 bright=004.000 device=sdl window=4294967295" \
    --fixed-seed --rate 1000000.000 --window 000.900 --window-id 4294967295 --new-pattern 1440.000 \
    --brightness 004.000
check "/V1 /R1 /W0 | rate=00.10 scale=fit new=.01 bright=4 device=sdl window=0xFFFFFFFF" \
    --fixed-seed --rate 00.10 --window-id 0xFFFFFFFF --new-pattern .01 --brightness 4

check "usage: ca32k-saver [--root] [--mode 1|2|3] [--scale fit|integer] [--new-pattern MINUTES] [--random-seed | --fixed-seed] [--seed N] [--grey] [--window F] [--rate G|max] [--brightness B] [--window-id ID]" \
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
for rate in 0 0.0 .009 0.00999 1000000.5 1000001 99999999999; do
    refuse "--rate is generations a second (0.01 to 1000000)" --rate "$rate"
done
# The texts of a setting every reader of it takes and refuses alike, from a table of lines
# "take TEXT" and "refuse TEXT" ('' for the empty text): a taken one goes on to ca32k as it is
# (EXPECTED with @ where the text goes), a refused one is refused with REFUSAL.
check_texts() { # table option expected refusal what
    local table=$1 option=$2 expected=$3 refusal=$4 what=$5 verdict text count=0
    while read -r verdict text _; do
        [ "$text" = "''" ] && text=
        case $verdict in
        take) check "${expected%%@*}$text${expected#*@}" --fixed-seed "$option" "$text" ;;
        refuse) refuse "$refusal" "$option" "$text" ;;
        *) continue ;;
        esac
        count=$((count + 1))
    done <"$table"
    if [ "$count" -lt 30 ]; then
        echo "FAIL: only $count $what read from $table"
        failures=$((failures + 1))
    fi
}
check_texts "$rate_texts" --rate "/V1 /R1 /W0 | rate=@ scale=fit new=5 bright=1 device=sdl window=none" \
    "--rate is generations a second (0.01 to 1000000)" rates
for window in 5 1 0.91 0.95 1.0; do
    refuse "--window is a factor from 0 to 0.9" --window "$window"
done
for id in 0 000 0x0 4294967296 99999999999 0x100000000 12ab 0x12z -1; do
    refuse "--window-id is a window number" --window-id "$id"
done
refuse "--grey takes no value" --grey=1
refuse "--fixed-seed takes no value" --fixed-seed=7
refuse "--scale is fit (filling the screen) or integer" --scale 2
refuse "--scale is fit (filling the screen) or integer" --scale ''
refuse "--scale needs a value" --scale
for minutes in -1 1440.5 1441 99999999999 5m 1e2 . ''; do
    refuse "--new-pattern is a number of minutes from 0 (never) to 1440" --new-pattern "$minutes"
done
check_texts "$brightness_texts" --brightness \
    "/V1 /R1 /W0 | rate=60 scale=fit new=5 bright=@ device=sdl window=none" \
    "--brightness is exact or a number from 1 (the exact colours) to 4" brightnesses
refuse "--window-id is a window number" --window-id 0x
refuse "--window-id is a window number" --window-id 12z
refuse "unknown option: bogus" --bogus
refuse "unknown option: /V1" /V1

# A new seed each time, by default and after --fixed-seed --random-seed: some seed from 0 to
# 65535, and not the same one every time.
for options in "" "--seed 9" "--fixed-seed --seed 9 --random-seed"; do
    # shellcheck disable=SC2086 # the options are words
    seeds=$(for _ in 1 2 3 4 5 6; do "$work/ca32k-saver" $options; done | cut -d' ' -f2 | sort -u)
    if grep -q -v -x -E '/R[0-9]{1,5}' <<<"$seeds" || [ "$(wc -l <<<"$seeds")" -lt 2 ]; then
        echo "FAIL: ca32k-saver $options gave the seeds: $seeds"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "ca32k-saver: every option line passed"
