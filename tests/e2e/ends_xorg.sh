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
# extension report it (see scripts/lib/end_table.sh).
# Then twice more on a 3840x1080 screen divided into two RandR monitors of
# 1920x1080 side by side, the right one primary, without a window manager and
# under openbox: game mode is not tried (the screen stays 3840x1080, even
# with DEMO_TRUST_GAME_MODE=1 in one more row) and in every row the window
# covers the primary monitor alone, the picture centred in it (1440x1080
# between black pillars) and the left monitor black.
# Xorg needs root: not root, the test is skipped and says why.
# DEMO_END_ROWS="row ..." runs only those rows.
# Usage: ends_xorg.sh <path to build/demo> <source dir>
. "$2/scripts/lib/e2e_start.sh" "$@"
. "$source_dir/scripts/lib/virtual_display.sh"
. "$source_dir/scripts/lib/xorg_dummy.sh"
if ! reason=$(xorg_dummy_usable); then
  echo "SKIPPED: $reason"
  exit 77
fi
at_exit '[ -n "${end_demo_pid:-}" ] && kill -KILL "$end_demo_pid" 2>/dev/null'
at_exit stop_xorg_dummy

. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"

# With two_monitors=1 the server is wide and divided; with window_manager=1
# openbox runs on it too (it ends with the server).
two_monitors=0 window_manager=0
restart_server() {
  stop_xorg_dummy
  xorg_dummy_wide=$two_monitors
  start_xorg_dummy 220 239 || fail "Xorg did not start: $(tail -n 5 "$xorg_dir/log" 2>/dev/null)"
  export DISPLAY=$xorg_display
  [ "$two_monitors" = 1 ] || return 0
  xrandr --setmonitor LEFT 1920/508x1080/286+0+0 none >/dev/null &&
    xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1920+0 DUMMY0 >/dev/null ||
    fail "cannot divide the screen into two monitors"
  [ "$window_manager" = 1 ] || return 0
  openbox --sm-disable >/dev/null 2>&1 &
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}
kill_server() { kill "$xorg_pid" && wait "$xorg_pid" 2>/dev/null; }

# Two monitors: the window on the right one (a window manager may take a
# moment to make it full screen), and on the screen only the picture there.
check_while_running() {
  [ "$two_monitors" = 1 ] || return 0
  local geometry="" shot="$work/screen.ppm" region largest
  local window=$2
  for _ in $(seq 40); do
    # Found again when the one seen is gone: a window listed a moment before
    # it was destroyed (seen once under openbox on a busy machine).
    xwininfo -id "$window" >/dev/null 2>&1 || window=$(demo_window)
    geometry=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
    [ "$geometry" = "1920x1080+1920+0" ] && break
    sleep 0.05
  done
  [ "$geometry" = "1920x1080+1920+0" ] || fail "$1: the window is $geometry, not the primary monitor 1920x1080+1920+0"
  # The first frame may come late on a busy machine: up to ten screenshots,
  # every one black outside the picture, until the picture shows.
  for _ in $(seq 10); do
    import -window root "$shot" 2>/dev/null || fail "$1: no screenshot"
    # One convert for the four regions: the black ones, then the picture.
    local maxima=() crops=()
    for region in 1920x1080+0+0 240x1080+1920+0 240x1080+3600+0 1440x1080+2160+0; do
      crops+=("(" +clone -crop "$region" +repage -format '%[fx:maxima]\n' -write info: +delete ")")
    done
    mapfile -t maxima < <(convert "$shot" "${crops[@]}" null:)
    [ "${#maxima[@]}" = 4 ] || fail "$1: convert measured ${#maxima[@]} of 4 regions"
    local at=0
    for region in 1920x1080+0+0 240x1080+1920+0 240x1080+3600+0; do
      [ "$(echo "${maxima[$at]} == 0" | bc -l)" = 1 ] || fail "$1: $region is not black (maximum ${maxima[$at]})"
      at=$((at + 1))
    done
    largest=${maxima[3]}
    [ "$(echo "$largest > 0.2" | bc -l)" = 1 ] && return 0
    sleep 0.3
  done
  fail "$1: no picture in 1440x1080+2160+0 (maximum $largest)"
}


# DEMO_END_COLUMNS="column ..." runs only those columns (window, game-mode,
# two-monitors, two-monitors-openbox); the trusted row goes with two-monitors.
columns=" ${DEMO_END_COLUMNS:-window game-mode two-monitors two-monitors-openbox} "
wanted() { [[ "$columns" == *" $1 "* ]]; }

prepare_end_table
restart_server
rows=${DEMO_END_ROWS:-escape music wm_close destroy sigint sigterm sighup stuck xkill}
# As the demo comes: freeglut reports game mode entered, but the screen stays
# at 800x600 (the dummy driver's CRTC ignores the video mode switch), so the
# demo leaves game mode again and takes its full-screen window. The music's
# end is left out of this table unless asked for: in the window path it ends
# as on Xvfb (ends_xvfb.sh), and the columns below play it.
window_rows=${DEMO_END_ROWS:-escape wm_close destroy sigint sigterm sighup stuck xkill}
mode_while_running="randr 800x600 vidmode 800x600"
wanted window && run_end_table xorg $window_rows
# Game mode held whatever the screen shows: the video mode extension reports
# 640x480 while the demo runs, and every end must put 800x600 back.
demo_env=(DEMO_TRUST_GAME_MODE=1)
mode_while_running="randr 800x600 vidmode 640x480"
wanted game-mode && run_end_table xorg-game-mode $rows
# Two monitors, in a window on the primary one, with and without openbox.
# DEMO_VERBOSE=1: an end that no row asked for (an X error, say) prints its
# cause, which then shows in the failure ("printed on stderr: ..."); the
# other columns check that the demo prints nothing by default.
demo_env=(DEMO_VERBOSE=1)
mode_while_running="randr 3840x1080 vidmode 3840x1080"
two_monitors=1
if wanted two-monitors; then
  restart_server
  run_end_table xorg-two-monitors $rows
  # Game mode is not even tried there: told to keep it whatever the screen
  # shows, the demo would otherwise hold the video mode at 640x480.
  demo_env=(DEMO_VERBOSE=1 DEMO_TRUST_GAME_MODE=1)
  run_end_table xorg-two-monitors-trusted ${DEMO_END_ROWS:-escape}
  demo_env=(DEMO_VERBOSE=1)
fi
window_manager=1
if wanted two-monitors-openbox; then
  restart_server
  run_end_table xorg-two-monitors-openbox $rows
fi
echo "PASS: every end on Xorg-dummy, in a window, in game mode and on the primary of two monitors, within $end_limit s, with its status, nothing printed, the screen's mode kept"
