# What the figure scripts share (sourced, not run): a bounded wait on a condition, and a
# virtual desktop, Xvfb (1024x768 unless told) with openbox, for the window device, with a
# program's window on it.

wait_for() { # seconds, command...
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# Starts the desktop (of the size given, 1024x768 by default) on a display of its own and
# exports DISPLAY; sets xvfb_pid and wm_pid, which the caller's clean-up ends (stop_desktop).
start_desktop() { # [WIDTHxHEIGHT]
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 "${1:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  wait_for 10 sh -c "xdotool getdisplaygeometry >/dev/null 2>&1" || { echo "no Xvfb" >&2; exit 1; }
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  wait_for 10 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
    { echo "openbox did not start" >&2; exit 1; }
}

stop_desktop() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}

# Starts a program on the desktop (standard input from /dev/null, standard output dropped,
# standard error to ERR_FILE) and waits for its window; sets program_pid and window. Where no
# window comes, what the program said goes to standard error and the script ends.
start_in_window() { # ERR_FILE command...
  local err=$1
  shift
  "$@" </dev/null >/dev/null 2>"$err" &
  program_pid=$!
  wait_for 20 sh -c "xdotool search --pid $program_pid >/dev/null 2>&1" ||
    { cat "$err" >&2; exit 1; }
  window=$(xdotool search --pid "$program_pid" | head -1)
}

# Waits until the window has the key focus, where xdotool's keys go.
wait_for_key_focus() {
  wait_for 20 sh -c "xdotool getactivewindow 2>/dev/null | grep -qx $window"
}

# Ends the program start_in_window started, if there is one (SIGTERM), and waits for it.
stop_program() {
  [ -n "${program_pid:-}" ] || return 0
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}
