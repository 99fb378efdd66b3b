#!/usr/bin/env bash
# The 640x480 picture on screens of other sizes, with the real demo: on
# virtual screens of 640x480, 1280x1024 and 1920x1080, and in a window resized
# while the demo runs (xdotool windowsize), the picture fills the largest
# centred 4:3 rectangle of the window, every pixel of the window around it is
# black, the picture is not empty, and its letterbox bars lie where those of
# the 640x480 screen lie, scaled; the same where the driver has no
# framebuffer objects and the frame is drawn straight into that rectangle
# (tests/support/framebuffer_probe.c, preloaded, shows that no framebuffer
# object was bound there, and that one was on the same screen with them).
# Where the X server has XRender and MIT-SHM it scales the picture (the probe
# sees XRenderComposite called); on a server without MIT-SHM OpenGL scales it
# into the same rectangle.
# Escape still ends the demo with status 1.
# Starts its own X servers (whatever DISPLAY says) on free display numbers
# from 270 to 289 and stops them at the end.
# Usage: scaled_picture.sh <path to build/demo> <source dir>
. "$2/scripts/lib/e2e_start.sh" "$@"
demo_pid=""
xvfb_pid=""
at_exit '[ -n "${demo_pid:-}" ] && kill "$demo_pid" 2>/dev/null'
at_exit '[ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null'

command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v convert >/dev/null || {
  echo "SKIP: needs Xvfb, xdotool and ImageMagick"
  exit 77
}
mkdir -p "$work/run" && ln -s "$source_dir/data/imgz" "$work/run/imgz" && cp "$source_dir/data/music.it" "$work/run/"
cc -shared -fPIC -O2 -o "$work/framebuffer_probe.so" "$source_dir/tests/support/framebuffer_probe.c" -ldl ||
  fail "cannot build the framebuffer probe"

# Starts an Xvfb screen of size $1 on the first free display from 270 to 289,
# with the server options that follow, if any.
. "$source_dir/scripts/lib/virtual_display.sh"
start_screen() {
  local n size=$1
  shift
  for n in $(seq 270 289); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      # Ours only when the number's lock names it: a script beside this one
      # may have taken the number first (display_taken_by); then the next.
      if xdpyinfo >/dev/null 2>&1; then
        display_taken_by "$n" "$xvfb_pid" && return 0
        break
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    display_taken_by "$n" "$xvfb_pid" && fail "Xvfb :$n ($size) did not answer"
    stop_screen
  done
  fail "no free display from 270 to 289"
}

stop_screen() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Starts the demo (with the environment variables given, if any) and waits
# for its window ($window). $work/framebuffers says "offscreen" once the demo
# has bound a framebuffer object of its own.
launch() {
  : >"$work/framebuffers"
  (cd "$work/run" && exec env LD_PRELOAD="$work/framebuffer_probe.so" FRAMEBUFFER_PROBE_LOG="$work/framebuffers" \
    "$@" "$demo" >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Prism Weather$' 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended during start-up: $(head -c 300 "$work/stderr")"
    sleep 0.05
  done
  fail "no window within 10 s"
}

quit() {
  xdotool key --window "$window" Escape 2>/dev/null
  for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$demo_pid"
  local status=$?
  demo_pid=""
  [ "$status" = 1 ] || fail "exit status $status after Escape, expected 1"
  [ -s "$work/stdout" ] || [ -s "$work/stderr" ] && fail "the demo printed: $(head -c 300 "$work/stdout" "$work/stderr")"
  return 0
}

# The window's place and size on the screen: wx wy ww wh.
window_geometry() {
  read -r wx wy ww wh < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
}

# Statistics of named rectangles of the shot, one convert for all: each
# argument is "name WxH+X+Y"; prints "name max mean sd" per rectangle (max 0
# when black; mean and sd from 0 to 1).
measure() {
  local args=() item
  for item in "$@"; do
    set -- $item
    args+=("(" +clone -crop "$2" +repage -format "$1 %[max] %[fx:mean] %[fx:standard_deviation]\n" -write info: +delete ")")
  done
  convert "$shot" "${args[@]}" null:
}

# Rows from the top of a rectangle (width height x y) whose mean is not black.
lit_rows() {
  convert "$shot" -crop "${1}x${2}+${3}+${4}" +repage -colorspace Gray -scale "1x${2}!" -depth 8 txt:- |
    awk -F'[,:]' '/gray\(/ {v = $0; sub(/.*gray\(/, "", v); sub(/\).*/, "", v); if (v + 0 > 2) print $2}'
}

# Looks at the window once: screenshot, then the checks. Sets problem (empty
# when all holds), and bar_top and bar_bottom: the first and last lit row of
# the picture's middle, counted from the picture's top.
inspect() {
  problem=""
  window_geometry
  shot="$work/shot.ppm"
  import -window root "$shot" 2>/dev/null || { problem="no screenshot"; return; }
  # The largest centred 4:3 rectangle, exactly (x, y, w, h in fractions of a
  # pixel, ending at e = x + w and f = y + h). The demo rounds it to whole
  # pixels, each edge by less than a pixel and a half, so: the borders end
  # before floor(x) - 1 and start after ceil(e) (and likewise for y and f),
  # and the picture certainly holds columns ceil(x), ceil(x) + 1 and
  # floor(e) - 3, floor(e) - 2. pw, ph, px and py are the rectangle rounded,
  # for the areas well inside it.
  local x_lo x_hi e_lo e_hi y_lo f_hi
  read -r pw ph px py x_lo x_hi e_lo e_hi y_lo f_hi < <(awk -v ww="$ww" -v wh="$wh" -v wx="$wx" -v wy="$wy" '
    function floor(v) { return v == int(v) || v > 0 ? int(v) : int(v) - 1 }
    function ceil(v) { return -floor(-v) }
    BEGIN {
      if (ww * 3 > wh * 4) { w = wh * 4 / 3; h = wh } else { w = ww; h = ww * 3 / 4 }
      x = wx + (ww - w) / 2; y = wy + (wh - h) / 2
      printf "%d %d %d %d %d %d %d %d %d %d\n", int(w + 0.5), int(h + 0.5), int(x + 0.5), int(y + 0.5),
        floor(x), ceil(x), floor(x + w), ceil(x + w), floor(y), ceil(y + h)
    }')

  # The middle half of the picture, the borders (those the window has), and
  # the columns just inside the picture's left and right edges.
  local middle=$((py + ph * 3 / 8)) rows=$((ph / 4))
  local areas=("centre $((pw / 2))x$((ph / 2))+$((px + pw / 4))+$((py + ph / 4))"
    "left_edge 2x$rows+$x_hi+$middle" "right_edge 2x$rows+$((e_lo - 3))+$middle")
  local side bw bh bx by
  for side in "$((x_lo - 1 - wx)) $wh $wx $wy" "$((wx + ww - e_hi - 1)) $wh $((e_hi + 1)) $wy" \
    "$ww $((y_lo - 1 - wy)) $wx $wy" "$ww $((wy + wh - f_hi - 1)) $wx $((f_hi + 1))"; do
    read -r bw bh bx by <<<"$side"
    [ "$bw" -gt 0 ] && [ "$bh" -gt 0 ] && areas+=("border ${bw}x${bh}+${bx}+${by}")
  done
  local name max mean sd at=0
  while read -r name max mean sd; do
    case $name in
    centre) # not empty: light and detail
      [ "$(echo "$mean > 0.05 && $sd > 0.01" | bc -l)" = 1 ] || problem="the picture is empty (mean $mean, sd $sd)" ;;
    border) # black around the picture
      [ "$max" = 0 ] || problem="the border ${areas[$at]#border } is not black" ;;
    *) # the picture reaches its left and right edges (its top and bottom
      # rows are the letterbox bars, black)
      [ "$max" != 0 ] || problem="the picture's ${name/_/ } is black" ;;
    esac
    at=$((at + 1))
  done < <(measure "${areas[@]}")
  [ "$at" = "${#areas[@]}" ] || problem="convert measured $at of ${#areas[@]} areas"
  [ -z "$problem" ] || return

  local lit
  lit=$(lit_rows "$((pw / 4))" "$ph" "$((px + pw * 3 / 8))" "$py")
  [ -n "$lit" ] || { problem="no lit row"; return; }
  bar_top=$(echo "$lit" | head -1)
  bar_bottom=$(echo "$lit" | tail -1)

  # The letterbox bars where the 640x480 picture has them, scaled (2 rows
  # slack), once those are known.
  [ -n "${top_640:-}" ] || return
  local top bottom
  top=$(echo "$top_640 * $ph / 480" | bc -l)
  bottom=$(echo "($bottom_640 + 1) * $ph / 480 - 1" | bc -l)
  [ "$(echo "d = $bar_top - $top; d < 2.5 && d > -2.5" | bc -l)" = 1 ] ||
    { problem="the picture is lit from row $bar_top, expected about $(printf '%.1f' "$top")"; return; }
  [ "$(echo "d = $bar_bottom - $bottom; d < 2.5 && d > -2.5" | bc -l)" = 1 ] ||
    { problem="the picture is lit to row $bar_bottom, expected about $(printf '%.1f' "$bottom")"; return; }
}

# Waits until the window shows the picture as it should (the demo draws its
# first frame after start-up, and redraws a resized window on its next frame),
# within 20 s; fails with what was wrong at the last look.
check_picture() {
  local label=$1 deadline=$((SECONDS + 20)) looks=0
  while :; do
    # The demo is held still while the shot is measured: it would take the
    # processors from convert.
    kill -STOP "$demo_pid"
    inspect
    kill -CONT "$demo_pid"
    looks=$((looks + 1))
    [ -z "$problem" ] && break
    [ "$SECONDS" -ge "$deadline" ] && fail "$label: $problem (window ${ww}x${wh}+${wx}+${wy})"
    sleep 0.5
  done
  echo "$label: window ${ww}x${wh}+${wx}+${wy}, picture ${pw}x${ph}+${px}+${py}," \
    "lit rows $bar_top to $bar_bottom (look $looks, at ${SECONDS} s)"
}

# 1. The 640x480 screen: the picture as drawn, and where its bars lie.
start_screen 640x480
launch
echo "window at $SECONDS s"
check_picture "640x480 screen"
top_640=$bar_top
bottom_640=$bar_bottom
quit
stop_screen

# 2. Larger screens: the same picture, scaled by the X server.
for size in 1280x1024 1920x1080; do
  start_screen "$size"
  launch
  check_picture "$size screen"
  grep -q offscreen "$work/framebuffers" || fail "$size screen: no framebuffer object bound, the picture was not scaled"
  grep -q server-scaled "$work/framebuffers" || fail "$size screen: the X server did not scale the picture"
  if [ "$size" = 1920x1080 ]; then
    # 3. The window resized while the demo runs: wide, tall, 640x480, larger.
    for new_size in "1000 500" "500 700" "640 480" "1600 900"; do
      read -r w h <<<"$new_size"
      xdotool windowsize "$window" "$w" "$h" 2>/dev/null
      check_picture "window resized to ${w}x${h}"
      [ "$ww" = "$w" ] && [ "$wh" = "$h" ] || fail "the window is ${ww}x${wh}, not ${w}x${h}"
    done
  fi
  quit
  if [ "$size" = 1280x1024 ]; then
    # 4. A driver without framebuffer objects (Mesa told to hide them): the
    # frame drawn straight into the same rectangle.
    launch MESA_GL_VERSION_OVERRIDE=2.1 MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object
    check_picture "$size screen, no framebuffer objects"
    [ -s "$work/framebuffers" ] && fail "$size screen without framebuffer objects: the demo bound one all the same"
    quit
  fi
  stop_screen
done

# 5. A server without shared memory: OpenGL scales the picture into the same
# rectangle, and the window is swapped.
start_screen 1920x1080 -extension MIT-SHM
launch
check_picture "1920x1080 screen without MIT-SHM"
grep -q offscreen "$work/framebuffers" || fail "1920x1080 screen without MIT-SHM: the picture was not scaled"
grep -q server-scaled "$work/framebuffers" && fail "1920x1080 screen without MIT-SHM: the X server scaled all the same"
quit
stop_screen

echo "PASS: the picture in the centred 4:3 rectangle, black around it, bars in place, on 640x480, 1280x1024 and 1920x1080 screens (scaled by the X server, and by OpenGL without MIT-SHM) and in a resized window"
