#!/usr/bin/env bash
# The xscreensaver display under a real xscreensaver in a virtual X server: listed in
# ~/.xscreensaver's programs, it starts when the screen saver blanks the screen, draws a
# moving picture into xscreensaver's window, begins a new pattern when its time is up, and ends
# cleanly when xscreensaver unblanks.
# xscreensaver will not run displays for root, so as root it runs as nobody.
#   xscreensaver_test.sh path/to/ca32k-saver.in path/to/ca32k path/to/xwd_picture.py
# CA32K_KEEP=1 keeps its folder (the settings, the logs, the last screenshot) to look at.
set -euo pipefail
template=$1
program=$2
picture=$3
for tool in xscreensaver xscreensaver-command Xvfb xwd python3; do
    command -v "$tool" >/dev/null || {
        echo "skipped: no $tool"
        exit 77
    }
done

work=$(mktemp -d)
xvfb_pid=
saver_pid=
as_user=()
finish() {
    [ -z "$saver_pid" ] || kill "$saver_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -z "${CA32K_KEEP:-}" ] || { echo "kept $work"; return; }
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $1"
    echo "--- xscreensaver's log"
    grep -v "###" "$work/xscreensaver.log" 2>/dev/null | tail -n 30 || true
    exit 1
}
# Polls COMMAND every 0.2 s until it succeeds, for at most SECONDS.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.2
    done
}

mkdir -p "$work/bin" "$work/home"
cp "$program" "$work/bin/ca32k"
sed "s|@CA32K_SAVER_PROGRAM@|$work/bin/ca32k|" "$template" >"$work/bin/ca32k-saver"
chmod 755 "$work" "$work/bin" "$work/bin/ca32k" "$work/bin/ca32k-saver"
cat >"$work/home/.xscreensaver" <<'SETTINGS'
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	"ca32k"  ca32k-saver --root --fixed-seed --seed 7 --rate 0.5 --new-pattern 0.1 --brightness 2 \n\
SETTINGS
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    chown -R nobody "$work/home"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

# The display is found on PATH, as xscreensaver finds its own in its libexec folder.
user_command() {
    user_command=("${as_user[@]}" env -i HOME="$work/home" DISPLAY="$display"
        PATH="$work/bin:/usr/bin:/bin" "$@")
}
run() {
    user_command "$@"
    "${user_command[@]}"
}
# This run's own ca32k, by the path it was copied to (a zombie has no command line).
ca32k_running() {
    pgrep -u "$user" -f "^$work/bin/ca32k " >/dev/null
}
shot_lit_share() {
    xwd -display "$display" -root -silent >"$work/shot.xwd" && python3 "$picture" "$work/shot.xwd"
}

# On a loaded machine xscreensaver now and then stalls for good while it first queries the X
# server; a fresh X server and xscreensaver get past it.
start_xscreensaver() {
    local attempt
    for attempt in 1 2 3; do
        [ -z "$saver_pid" ] || { kill "$saver_pid" 2>/dev/null || true; wait "$saver_pid" 2>/dev/null || true; }
        [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
        display=:$(head -n 1 "$work/display")
        # Started as a plain command, not through run: a function in the background is a
        # subshell, and killing it would run this script's clean-up there.
        user_command xscreensaver -no-splash -verbose
        "${user_command[@]}" >"$work/xscreensaver.log" 2>&1 &
        saver_pid=$!
        if wait_for 30 run xscreensaver-command -version >/dev/null 2>&1; then
            return 0
        fi
        echo "xscreensaver did not answer in 30 s (attempt $attempt), starting again"
    done
    fail "xscreensaver did not start"
}
start_xscreensaver
! ca32k_running || fail "ca32k runs before the screen is blanked"

run xscreensaver-command -activate >/dev/null
wait_for 20 ca32k_running || fail "ca32k did not start when the screen was blanked"
arguments=$(pgrep -u "$user" -a -f "^$work/bin/ca32k " | cut -d' ' -f3-)
[ "$arguments" = "/V1 /R7 /W0" ] || fail "ca32k was started with '$arguments'"
pid=$(pgrep -u "$user" -f "^$work/bin/ca32k " | head -n 1)
tr '\0' '\n' <"/proc/$pid/environ" | grep -q -x 'CA32K_BRIGHTNESS=2' ||
    fail "ca32k was not given the brightness"
tr '\0' '\n' <"/proc/$pid/environ" | grep -q -x 'CA32K_RECIPE=0' ||
    fail "ca32k would end each activation with the line that recreates its screen"

# The 320x200 picture, twice its size, fills at least a third of the 640x480 screen once the
# pattern is seeded, and it moves.
lit_enough() {
    local share
    share=$(shot_lit_share) && python3 -c "import sys; sys.exit(0 if $share > 0.33 else 1)"
}
wait_for 20 lit_enough || fail "nothing drawn: $(shot_lit_share) of the screen lit"
cp "$work/shot.xwd" "$work/first.xwd"
moved() {
    shot_lit_share >/dev/null && ! cmp -s "$work/first.xwd" "$work/shot.xwd"
}
wait_for 20 moved || fail "the picture does not move"

# The first generation of a pattern lights about a sixth of the picture (a seventh of the
# screen), a pattern that has run about four fifths of it. At a generation every 2 s and a new
# pattern every 6, such a first generation comes again once the pattern has run, with no key.
lit_share_below() {
    local share
    share=$(shot_lit_share) && python3 -c "import sys; sys.exit(0 if $share < $1 else 1)"
}
running() { ! lit_share_below 0.5; }
wait_for 20 running || fail "the first pattern never ran: $(shot_lit_share) lit"
wait_for 20 lit_share_below 0.2 || fail "no new pattern came: $(shot_lit_share) lit"

# xscreensaver stops its display with SIGTERM and takes the window away at once: ca32k ends
# quietly, whichever of the two it notices first (its standard error is xscreensaver's).
run xscreensaver-command -deactivate >/dev/null
wait_for 20 eval '! ca32k_running' || fail "ca32k still runs after xscreensaver unblanked"
! grep -a -E 'X Error|terminate called|ca32k:' "$work/xscreensaver.log" ||
    fail "ca32k did not end cleanly"
run xscreensaver-command -exit >/dev/null
wait "$saver_pid" 2>/dev/null || true
saver_pid=
echo "xscreensaver started ca32k, it drew, moved and began a new pattern in time, and it ended" \
    "when the screen unblanked"
