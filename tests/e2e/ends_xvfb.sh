#!/usr/bin/env bash
# Every way the demo can end, on a virtual X server (Xvfb, which cannot
# change modes: the demo takes its full-screen window path there): the quit
# key, the end of the music (the short ending module, with the audio output
# as the machine comes and with SDL's dummy driver forced; whole_demo.sh holds
# the end of a whole play of the real music), the window manager's close,
# the window destroyed, SIGINT, SIGTERM, SIGHUP, SIGTERM with the main thread
# stuck in a frame, the X server killed, and no X server at all. Each ends within a second with its
# status (1; killed by the signal for signals; the music's end within half a
# second of its time), prints nothing, and leaves the screen's mode as it was
# (see scripts/lib/end_table.sh). Starts its own Xvfb (it kills it in one row).
# DEMO_END_ROWS="row ..." runs only those rows.
# Usage: ends_xvfb.sh <path to build/demo> <source dir>
. "$2/scripts/lib/e2e_start.sh" "$@"
at_exit '[ -n "${end_demo_pid:-}" ] && kill -KILL "$end_demo_pid" 2>/dev/null'
at_exit '[ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null'

. "$source_dir/scripts/lib/virtual_display.sh"
. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"

restart_server() {
  unset DISPLAY
  start_virtual_display 220 239
  xdpyinfo >/dev/null 2>&1 || fail "no Xvfb"
}
kill_server() { kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null; }

pick_unused_display 220 239

prepare_end_table
restart_server
run_end_table xvfb ${DEMO_END_ROWS:-escape music music_dummy wm_close destroy sigint sigterm sighup stuck nodisplay xkill}
echo "PASS: every end on Xvfb within $end_limit s, with its status, nothing printed, the screen's mode kept"
