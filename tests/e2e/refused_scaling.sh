#!/usr/bin/env bash
# Optional X requests refused, the demo going on. First the X server's
# scaling: on a 1920x1080 Xvfb (llvmpipe, XRender and MIT-SHM), the real demo
# with tests/support/x_fault_probe.c preloaded, three runs held on the same
# still frame (the demo's clocks stopped after 150 ticks, the twinkles fixed):
#   1. as it comes: the X server scales the still frame (XRenderComposite,
#      no swap); the screenshot is the reference;
#   2. the first XRenderCreatePicture refused (a real BadDrawable): the demo
#      goes on, the picture scaled by OpenGL's blit and swapped, never
#      composited;
#   3. the first XShmPutImage refused, with DEMO_VERBOSE=1: the first frame's
#      composite was sent, then the blit takes over from that frame on, and
#      one line on stderr names the error and the blit.
# Runs 2 and 3 show the reference picture within rounding: the largest
# difference of a channel over the whole screen at most 4 of 255 levels, the
# mean under 0.5 (the two bilinear filters round differently; measured 4 and
# 0.13). Then on a screen of two monitors (4. below), the monitor list
# refused. Every run ends on Escape with status 1; without DEMO_VERBOSE=1
# nothing is printed.
# Starts its own Xvfb on a free display from DEMO_TEST_DISPLAYS ("290 299").
# Usage: refused_scaling.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")

work=$(mktemp -d)
demo_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v convert >/dev/null || {
  echo "SKIP: needs Xvfb, xdotool and ImageMagick"
  exit 77
}
mkdir -p "$work/run" && ln -s "$source_dir/data/imgz" "$work/run/imgz" && cp "$source_dir/data/music.it" "$work/run/"
cc -shared -fPIC -O2 -o "$work/x_fault_probe.so" "$source_dir/tests/support/x_fault_probe.c" -ldl -lpthread ||
  fail "cannot build the probe"

read -r first last <<<"${DEMO_TEST_DISPLAYS:-290 299}"
. "$source_dir/scripts/lib/virtual_display.sh"
# Ours only when the number's lock names it: a script beside this one may
# have taken the number first (display_taken_by); then the next one.
for n in $(seq "$first" "$last"); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  display_taken_by "$n" "$xvfb_pid" && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] && xdpyinfo >/dev/null 2>&1 || fail "no X server on displays :$first to :$last"

# run LABEL [VAR=value ...]: starts the demo held on the still frame, waits
# until the probe holds it, takes $work/LABEL.png, lets it go and ends it with
# Escape (status 1 expected). The probe's log is left in $work/LABEL.log.
run() {
  local label=$1 window=""
  shift
  : >"$work/$label.log"
  touch "$work/hold"
  (cd "$work/run" && exec env LD_PRELOAD="$work/x_fault_probe.so" X_FAULT_PROBE_FREEZE=150 \
    X_FAULT_PROBE_LOG="$work/$label.log" X_FAULT_PROBE_HOLD="$work/hold" "$@" \
    "$demo" >"$work/$label.stdout" 2>"$work/$label.stderr") &
  demo_pid=$!
  for _ in $(seq 600); do
    grep -q "^held" "$work/$label.log" && break
    kill -0 "$demo_pid" 2>/dev/null ||
      fail "$label: the demo ended before its still frame: $(head -c 300 "$work/$label.stderr")"
    sleep 0.1
  done
  grep -q "^held" "$work/$label.log" || fail "$label: no still frame within 60 s"
  sleep 0.5  # the server shows what it was sent
  import -window root "$work/$label.png" 2>/dev/null || fail "$label: no screenshot"
  rm -f "$work/hold"
  window=$(xdotool search --name '^Prism Weather$' 2>/dev/null | head -1)
  [ -n "$window" ] || fail "$label: no window"
  xdotool key --window "$window" Escape 2>/dev/null
  for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$demo_pid"
  local status=$?
  demo_pid=""
  [ "$status" = 1 ] || fail "$label: exit status $status after Escape, expected 1"
  [ -s "$work/$label.stdout" ] && fail "$label: printed on stdout: $(head -c 300 "$work/$label.stdout")"
  echo "$label: $(tr '\n' ' ' <"$work/$label.log")status $status"
}

# same_picture LABEL: the shot against the reference, per channel over the
# whole screen: the largest difference (levels of 255) and the mean.
same_picture() {
  local largest mean
  read -r largest mean < <(convert "$work/server.png" "$work/$1.png" -compose difference -composite \
    -format '%[fx:maxima*255] %[fx:mean*255]\n' info:)
  echo "$1 against the server's: largest difference $largest of 255, mean $mean"
  [ "$(echo "$largest <= 4 && $mean < 0.5" | bc -l)" = 1 ] || fail "$1: not the server's picture within rounding"
  # A lit picture: the comparison means something.
  local lit
  lit=$(convert "$work/$1.png" -crop 1440x1080+240+0 +repage -format '%[fx:mean]' info:)
  [ "$(echo "$lit > 0.05" | bc -l)" = 1 ] || fail "$1: the picture is dark (mean $lit)"
}

run server
grep -qx "held after composited" "$work/server.log" || fail "server: the X server did not scale the still frame"
[ -s "$work/server.stderr" ] && fail "server: printed on stderr: $(head -c 300 "$work/server.stderr")"

run picture X_FAULT_PROBE_REFUSE=picture
grep -qx "refused XRenderCreatePicture" "$work/picture.log" || fail "picture: nothing was refused"
grep -qx "held after swapped" "$work/picture.log" || fail "picture: the still frame was not blitted and swapped"
grep -qx composited "$work/picture.log" && fail "picture: the X server still composited"
[ -s "$work/picture.stderr" ] && fail "picture: printed on stderr: $(head -c 300 "$work/picture.stderr")"
same_picture picture

run put X_FAULT_PROBE_REFUSE=put DEMO_VERBOSE=1
grep -qx "refused XShmPutImage" "$work/put.log" || fail "put: nothing was refused"
grep -qx "held after swapped" "$work/put.log" || fail "put: the still frame was not blitted and swapped"
grep -q "^prism-weather: X error 9 .*: OpenGL scales the picture$" "$work/put.stderr" ||
  fail "put: DEMO_VERBOSE=1 did not name the error: $(head -c 300 "$work/put.stderr")"
echo "put said: $(grep "X error" "$work/put.stderr")"
same_picture put

# 4. The monitor list refused: on a 3840x1080 screen divided into two RandR
# monitors (the right one primary), the window covers the primary monitor;
# with the first XRRGetMonitors refused (a real BadWindow) the demo goes on
# and covers the whole screen, and DEMO_VERBOSE=1 names the error.
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
Xvfb "$DISPLAY" -screen 0 3840x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
display_taken_by "${DISPLAY#:}" "$xvfb_pid" || fail "the 3840x1080 Xvfb did not start on $DISPLAY"
xrandr --setmonitor LEFT 1920/508x1080/286+0+0 none >/dev/null &&
  xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1920+0 none >/dev/null || fail "cannot divide the screen"

# monitors LABEL WIDTH [VAR=value ...]: the window's width once it has it
# (within 30 s), then Escape and status 1.
monitors() {
  local label=$1 width=$2 window="" geometry=""
  shift 2
  : >"$work/$label.log"
  (cd "$work/run" && exec env LD_PRELOAD="$work/x_fault_probe.so" X_FAULT_PROBE_LOG="$work/$label.log" "$@" \
    "$demo" >"$work/$label.stdout" 2>"$work/$label.stderr") &
  demo_pid=$!
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Prism Weather$' 2>/dev/null | head -1)
    [ -n "$window" ] && geometry=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
      /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w "x" h "+" x }')
    [ "${geometry%%x*}" = "$width" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "$label: the demo ended: $(head -c 300 "$work/$label.stderr")"
    sleep 0.1
  done
  echo "$label: $(tr '\n' ' ' <"$work/$label.log")window $geometry"
  [ "${geometry%%x*}" = "$width" ] || fail "$label: the window is $geometry, not $width wide"
  xdotool key --window "$window" Escape 2>/dev/null
  for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$demo_pid"
  local status=$?
  demo_pid=""
  [ "$status" = 1 ] || fail "$label: exit status $status after Escape, expected 1"
}
monitors primary 1920
[ -s "$work/primary.stderr" ] && fail "primary: printed on stderr: $(head -c 300 "$work/primary.stderr")"
monitors whole 3840 X_FAULT_PROBE_REFUSE=monitors DEMO_VERBOSE=1
grep -qx "refused XRRGetMonitors" "$work/whole.log" || fail "whole: nothing was refused"
grep -q "^prism-weather: X error 3 .*: the monitors are the whole screen, game mode is not tried$" \
  "$work/whole.stderr" || fail "whole: DEMO_VERBOSE=1 did not name the error: $(head -c 300 "$work/whole.stderr")"
echo "whole said: $(grep "X error" "$work/whole.stderr")"

echo "PASS: refused requests of optional paths: the scaling (the blit on, the server's picture within rounding)" \
  "and the monitor list (the whole screen); each run ending on Escape with status 1"
