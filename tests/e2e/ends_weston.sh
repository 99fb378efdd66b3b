#!/usr/bin/env bash
# Every way the demo can end, through XWayland under a Wayland compositor
# (weston, headless, one 1280x720 output; see scripts/lib/weston_xwayland.sh),
# as X programs run on a Wayland desktop. XWayland's mode switches are
# emulated and one can bring it down, so the demo must never try game mode
# there: it takes its full-screen window. Each row ends as on Xvfb (within a
# second, with its status, nothing printed, the screen's mode kept: see
# scripts/lib/end_table.sh), the window covers the whole output while it
# runs, and afterwards the same XWayland process still runs and another X
# client still connects to it (weston would start a new XWayland for a client
# after a crash, so the process is compared too). The xkill row kills
# XWayland itself (SIGKILL).
# DEMO_END_ROWS="row ..." runs only those rows.
# Usage: ends_weston.sh <path to build/demo> <source dir>
. "$2/scripts/lib/e2e_start.sh" "$@"
. "$source_dir/scripts/lib/weston_xwayland.sh"
if ! reason=$(weston_usable); then
  echo "SKIPPED: $reason"
  exit 77
fi
at_exit '[ -n "${end_demo_pid:-}" ] && kill -KILL "$end_demo_pid" 2>/dev/null'
at_exit stop_weston

. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"

restart_server() {
  stop_weston
  start_weston || fail "weston with XWayland did not start: $(tail -n 5 "$weston_dir/log" 2>/dev/null)"
  export DISPLAY=$weston_display
}
# weston starts XWayland with the signals it handles itself blocked, so
# SIGTERM stays pending: XWayland is killed outright, as a crash would end it.
kill_server() {
  kill -KILL "$xwayland_pid" || return 1
  while kill -0 "$xwayland_pid" 2>/dev/null; do sleep 0.01; done
}

check_while_running() {
  local geometry
  geometry=$(xwininfo -id "$2" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
  [ "$geometry" = "1280x720+0+0" ] || fail "$1: the window is $geometry, not the whole 1280x720 output"
}
check_server_after() {
  kill -0 "$xwayland_pid" 2>/dev/null || fail "$1: XWayland died: $(grep -m 3 -E 'Fatal|exited' "$weston_dir/log")"
  [ "$(current_xwayland)" = "$xwayland_pid" ] || fail "$1: weston runs another XWayland"
  xdpyinfo >/dev/null 2>&1 || fail "$1: another X client cannot connect to XWayland"
}

prepare_end_table
restart_server
mode_while_running="randr 1280x720 vidmode 1280x720"
run_end_table weston-xwayland ${DEMO_END_ROWS:-escape music wm_close destroy sigint sigterm sighup xkill}
echo "PASS: every end through XWayland under weston within $end_limit s, full screen, with its status, nothing printed, XWayland alive"
