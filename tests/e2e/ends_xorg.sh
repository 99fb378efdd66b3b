#!/usr/bin/env bash
# Every way the demo can end, on a real X server: Xorg with the dummy video
# driver, starting at 800x600 with 640x480 among its modes, where freeglut's
# game mode is offered and entered; once as the demo comes (it finds that the
# screen did not really change and takes its window path) and once with game
# mode held (DEMO_TRUST_GAME_MODE=1). The same rows as ends_xvfb.sh (in game
# mode, the stuck row shows the mode put back by the thread that ends the
# process in the stuck main thread's place): each ends
# within a second with its status, prints nothing, and leaves the screen's
# mode as it was before the demo, as RandR and the XFree86 video mode
# extension report it (see scripts/lib/end_table.sh). Xorg needs root: not
# root, the test is skipped and says why.
# DEMO_END_ROWS="row ..." runs only those rows.
# Usage: ends_xorg.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")

. "$source_dir/scripts/lib/xorg_dummy.sh"
if ! reason=$(xorg_dummy_usable); then
  echo "SKIPPED: $reason"
  exit 77
fi

work=$(mktemp -d)
cleanup() {
  [ -n "$end_demo_pid" ] && kill -KILL "$end_demo_pid" 2>/dev/null
  stop_xorg_dummy
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"

restart_server() {
  stop_xorg_dummy
  start_xorg_dummy 220 239 || fail "Xorg did not start: $(tail -n 5 "$xorg_dir/log" 2>/dev/null)"
  export DISPLAY=$xorg_display
}
kill_server() { kill "$xorg_pid" && wait "$xorg_pid" 2>/dev/null; }


prepare_end_table
restart_server
rows=${DEMO_END_ROWS:-escape music wm_close destroy sigint sigterm sighup stuck xkill}
# As the demo comes: freeglut reports game mode entered, but the screen stays
# at 800x600 (the dummy driver's CRTC ignores the video mode switch), so the
# demo leaves game mode again and takes its full-screen window. The music's
# end (half a minute of play) is left out of this table unless asked for: in
# the window path it ends as on Xvfb (ends_xvfb.sh), and game mode plays it
# below.
window_rows=${DEMO_END_ROWS:-escape wm_close destroy sigint sigterm sighup stuck xkill}
mode_while_running="randr 800x600 vidmode 800x600"
run_end_table xorg $window_rows
# Game mode held whatever the screen shows: the video mode extension reports
# 640x480 while the demo runs, and every end must put 800x600 back.
demo_env=(DEMO_TRUST_GAME_MODE=1)
mode_while_running="randr 800x600 vidmode 640x480"
run_end_table xorg-game-mode $rows
echo "PASS: every end on Xorg-dummy, in a window and in game mode, within $end_limit s, with its status, nothing printed, the screen's mode kept"
