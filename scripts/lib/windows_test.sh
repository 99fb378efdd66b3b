#!/usr/bin/env bash
# scripts/windows test: the Windows program (build-win/, built by
# scripts/windows) under Wine on a virtual X server (Xvfb, 640x480, Mesa's
# llvmpipe behind Wine's opengl32). Adds a "windows" line to the tally
# (scripts/lib/tally.sh): printed here when no caller owns the tally, left to
# scripts/test otherwise. Status 0 only when every case passed.
#
# Wine's prefix is made in a temporary folder for this run (wineboot, about a
# minute) and removed at the end, with the X server and the sound server;
# WINEDEBUG=-all and WINEDLLOVERRIDES (no .NET or HTML prompts, no ALSA
# driver) keep Wine's own chatter out, so that whatever reaches stdout or
# stderr is the program's. Each case copies the program and its data into a
# folder of its own and starts it from another working directory: the data
# must be found beside the program.
#
# Cases:
#   scenes   the probed program (prism-weather-probed.exe, the scene probe of
#            tests/support/scene_probe_win*.c* linked in) plays the ending
#            module (tests/data/ending.it as music.it) through the ten scenes
#            in their order, each cut by the timeline's tick within 0.5 s of
#            its order's start in the music, every frame showing a scene
#            current while it was drawn (check_scene_cuts,
#            scripts/lib/scene_log.sh), and ends by itself with status 1,
#            printing nothing
#   twinkles the twinkle column of each frame of that run (logged by the
#            probe) follows glibc's rand() from its start, as on Linux: the
#            first 40 frames' columns equal those glibc's first 40 values give
#   escape   Escape ends it with status 1 within 2 s, printing nothing
#   ctrl-c   SIGINT to Wine (the console's Ctrl-C event for the program)
#            ends it with the interrupted status, STATUS_CONTROL_C_EXIT, whose
#            low byte Wine gives as the exit status (58), within 3 s, printing
#            nothing
#   title    a screenshot of the screen 8 s after the window appears, with
#            the full music: the title (its frame matches demo-capture's
#            frames of the title better than those of the next scene) and
#            colourful (hundreds of colours, saturated)
#   frame    the probed program holds the finale 15 ticks into its clock
#            (SCENE_PROBE_HOLD; the finale has no twinkles and no veil) and
#            reads that frame back (SCENE_PROBE_FRAME); demo-capture's frame
#            of the same moment of the same module differs from it by at most
#            2 of 255 in any channel of any pixel (ImageMagick's peak absolute
#            error); Escape then ends it with status 1, printing nothing
#   sound    with a PulseAudio null sink the music is heard at the sink's
#            monitor (through SDL's WASAPI driver and Wine's PulseAudio
#            driver), and the demo ends by itself with status 1
# WINDOWS_TEST_CASES="scenes escape ..." runs only those. X displays are
# taken from WINDOWS_TEST_DISPLAYS (default "360 369"). Logs and pictures go
# to build-win/test/.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. scripts/lib/tally.sh
. scripts/lib/scene_log.sh
. scripts/lib/virtual_display.sh
. scripts/lib/pulse_null.sh
own_tally=0
tally_begin && own_tally=1

passed=0 failed=0 skipped=0
work=$(mktemp -d)
out=$root/build-win/test
rm -rf "$out"
mkdir -p "$out"
demo_pid=""
finish() {
  local status=$1 note=$2
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  stop_pulse_null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  [ "$failed" -gt 0 ] && status=1
  tally_add windows "$status" "$passed" "$failed" "$skipped" 0 "$note"
  if [ $own_tally = 1 ]; then
    tally_print || status=1
    rm -f "$DEMO_TALLY_FILE"
  fi
  exit "$status"
}
verdict() {  # case, empty when it passed, else why not
  if [ -z "$2" ]; then
    passed=$((passed + 1))
    echo "PASS: $1"
  else
    failed=$((failed + 1))
    echo "FAIL: $1: $2"
  fi
}
want() { [[ " ${WINDOWS_TEST_CASES:-scenes twinkles frame escape ctrl-c title sound} " == *" $1 "* ]]; }

exe=build-win/prism-weather.exe
probed=build-win-cmake/prism-weather-probed.exe
[ -f "$exe" ] && [ -f "$probed" ] || finish 1 "build-win/ is not built (scripts/windows)"
command -v wine >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  finish 1 "wine, xdotool and ImageMagick are needed (scripts/windows installs them)"

# The native tools the cases compare with.
build_scene_tools "$root" "$work" || finish 1 "the scene probe's tools did not build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  nice -n 10 cmake --build build -j"$(nproc)" --target demo-capture >/dev/null ||
  finish 1 "demo-capture did not build"

unset DISPLAY
read -r first_display last_display <<<"${WINDOWS_TEST_DISPLAYS:-360 369}"
start_virtual_display "$first_display" "$last_display" || finish 1 "no X server"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
started=$SECONDS
wineboot -i >"$out/wineboot.log" 2>&1 && wineserver -w || finish 1 "wineboot failed (see $out/wineboot.log)"
echo "Wine's prefix made in $((SECONDS - started)) s"
# Every case plays through a PulseAudio null sink, as on a desktop, where one
# can run here; the sound case records its monitor.
sound_reason=$(pulse_null_usable)
if [ -z "$sound_reason" ]; then
  start_pulse_null || sound_reason="PulseAudio did not start: $(tail -n 3 "$pulse_dir/log")"
fi

# A folder with the program and its data: $1 folder, $2 program, $3 music.
place() {
  mkdir -p "$1"
  cp "$2" "$1/"
  cp -r data/imgz "$1/imgz"
  cp "$3" "$1/music.it"
}
# Runs $1 (a program path) from $work (not its own folder) in the
# background, its output to $out/$2.out and $out/$2.err; sets demo_pid.
start_demo() {
  local program=$1 name=$2
  shift 2
  (cd "$work" && exec env "$@" wine "$program" >"$out/$name.out" 2>"$out/$name.err") &
  demo_pid=$!
}
# Waits up to $1 s for $demo_pid to end; sets status to its exit status,
# "running" if it did not end.
wait_end() {
  local limit=$1 i
  status=running
  for ((i = 0; i < limit * 10; ++i)); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      wait "$demo_pid"
      status=$?
      demo_pid=""
      return
    fi
    sleep 0.1
  done
}
# Waits up to 60 s for the demo's window; prints its id.
wait_window() {
  local i id
  for ((i = 0; i < 600; ++i)); do
    id=$(xdotool search --name '^Prism Weather$' 2>/dev/null | head -1)
    [ -n "$id" ] && echo "$id" && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
printed() {  # what the run $1 printed, empty when nothing
  cat "$out/$1.out" "$out/$1.err"
}
stop_demo() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  demo_pid=""
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

if want scenes; then
  place "$work/ending" "$probed" tests/data/ending.it
  start_demo "$work/ending/prism-weather-probed.exe" scenes SCENE_PROBE_LOG="Z:$out/scenes.log"
  wait_end 90
  stop_demo
  why=""
  [ "$status" = 1 ] || why="ended with status $status, not 1"
  [ -z "$(printed scenes)" ] || why+="${why:+; }printed: $(printed scenes | head -3)"
  if ! check_scene_cuts "$out/scenes.log" tests/data/ending.it "$work" 0.5 >"$out/scenes.table" 2>&1; then
    why+="${why:+; }the scenes: $(grep -v '^ *[0-9]\|^scene \|frames named' "$out/scenes.table" | head -3)"
  fi
  cat "$out/scenes.table"
  verdict "scenes: the ending module's ten scenes in order, each cut within 0.5 s, status 1" "$why"
fi

if want scenes && want twinkles; then
  # The columns glibc's rand() gives, as driver/frame.cpp picks them.
  cat >"$work/glibc_twinkles.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
int main(void) { for (int i = 0; i < 40; ++i) { int r = rand() % 32768; printf("%d\n", 18 - (r * 18) / 32767); } }
C
  why=""
  cc -O1 -o "$work/glibc_twinkles" "$work/glibc_twinkles.c" || why="the glibc helper did not build"
  expected=$("$work/glibc_twinkles" | tr '\n' ' ')
  got=$(sed -n 's/.* twinkle=\([0-9-]*\)$/\1/p' "$out/scenes.log" | head -40 | tr '\n' ' ')
  echo "twinkles: glibc gives  $expected"
  echo "twinkles: the program drew $got"
  [ "$got" = "$expected" ] || why+="${why:+; }the first 40 frames' twinkle columns are not glibc's rand()'s"
  verdict "twinkles: each frame's twinkle column follows glibc's rand()" "$why"
fi

# The held moment against demo-capture's frames of the same module, by the
# largest difference of any channel of any pixel (ImageMagick's PAE, 0 to 1).
pae() { compare -metric PAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }
if want frame; then
  place "$work/frame" "$probed" tests/data/ending.it
  start_demo "$work/frame/prism-weather-probed.exe" frame SCENE_PROBE_LOG="Z:$out/frame.log" \
    SCENE_PROBE_HOLD="10 15" SCENE_PROBE_FRAME="Z:$out/frame.ppm"
  why=""
  if window=$(wait_window); then
    for ((i = 0; i < 600; ++i)); do
      grep -q ' frame=' "$out/frame.log" 2>/dev/null && break
      sleep 0.1
    done
    xdotool key --window "$window" Escape 2>/dev/null
    wait_end 2
    [ "$status" = 1 ] || why="ended with status $status after Escape, not 1"
  else
    why="no window came"
  fi
  stop_demo
  [ -z "$(printed frame)" ] || why+="${why:+; }printed: $(printed frame | head -3)"
  mkdir -p "$work/frame_data"
  cp tests/data/ending.it "$work/frame_data/music.it"
  ln -s "$root/data/imgz" "$work/frame_data/imgz"
  build/demo-capture --data "$work/frame_data" --orders 17-18 --max-seconds 1 --frames "$work/captured" --quiet \
    >"$out/captured.log" 2>&1 || why+="${why:+; }demo-capture --frames failed"
  if grep -q ' frame=640x480$' "$out/frame.log" && convert "$out/frame.ppm" "$out/frame.png"; then
    # demo-capture's frame of that moment: it ticks every 882 samples and
    # draws a frame every 735 from the music's start, each frame after the
    # ticks at or before its sample, and its range starts with the frame
    # whose span holds the start of order 17. The finale's cut is on order
    # 17's only row played (the module goes on to order 18): its last tick
    # there resets the clock; 14 ticks later the clock has had 15.
    expected=$("$work/order_times" tests/data/ending.it | awk '
      $1 == 17 { s0 = $2 * 44100 } $1 == 18 { s1 = $2 * 44100 }
      function ceil(x) { return x == int(x) ? x : int(x) + 1 }
      END { last = ceil(s1 / 882) - 1; held = (last + 14) * 882; printf "%06d", ceil(held / 735) - int(s0 / 735) }')
    best="" best_frame=""
    for f in "$work"/captured/frame_*.png; do
      d=$(pae "$out/frame.png" "$f")
      if [ -n "$d" ] && { [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; }; then
        best=$d best_frame=$f
      fi
    done
    at="$work/captured/frame_$expected.png"
    if [ -f "$at" ]; then
      cp "$at" "$out/frame_captured.png"
      d=$(pae "$out/frame.png" "$at")
      echo "frame: demo-capture's frame_$expected.png, peak difference" \
        "$(echo "$d * 255" | bc -l | xargs printf '%.1f') of 255," \
        "PSNR $(compare -metric PSNR "$out/frame.png" "$at" null: 2>&1 | cut -d' ' -f1) dB;" \
        "nearest of all: $(basename "$best_frame")"
      [ "$(echo "$d * 255 <= 2.001" | bc -l)" = 1 ] ||
        why+="${why:+; }differs from demo-capture's frame_$expected.png by up to $(echo "$d * 255" | bc -l | xargs printf '%.0f')/255 (nearest: $(basename "$best_frame"))"
    else
      why+="${why:+; }demo-capture wrote no frame_$expected.png"
    fi
  else
    why+="${why:+; }no 640x480 frame read back ($(grep -E ' (frame|held)' "$out/frame.log" | tr '\n' ' '))"
  fi
  verdict "frame: the finale held 15 ticks into its clock is demo-capture's within rounding" "$why"
fi

if want escape; then
  place "$work/escape" "$exe" tests/data/ending.it
  start_demo "$work/escape/prism-weather.exe" escape
  why=""
  if window=$(wait_window); then
    sleep 1
    xdotool key --window "$window" Escape 2>/dev/null
    wait_end 2
    [ "$status" = 1 ] || why="ended with status $status within 2 s of Escape, not 1"
  else
    why="no window came"
  fi
  stop_demo
  [ -z "$(printed escape)" ] || why+="${why:+; }printed: $(printed escape | head -3)"
  verdict "escape: Escape ends with status 1" "$why"
fi

if want ctrl-c; then
  place "$work/interrupt" "$exe" tests/data/ending.it
  start_demo "$work/interrupt/prism-weather.exe" interrupt
  why=""
  if wait_window >/dev/null; then
    sleep 1
    kill -INT "$demo_pid"
    wait_end 3
    [ "$status" = 58 ] || why="ended with status $status within 3 s of SIGINT, not 58"
  else
    why="no window came"
  fi
  stop_demo
  [ -z "$(printed interrupt)" ] || why+="${why:+; }printed: $(printed interrupt | head -3)"
  verdict "ctrl-c: the console's Ctrl-C ends it as an interrupted program" "$why"
fi

# The title against demo-capture's stills 7.5 s after each cut (the latest
# moment every scene has) (the title's own
# and the next scene's, computed once), by ImageMagick's RMSE (0 to 1).
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }
if want title; then
  place "$work/full" "$exe" data/music.it
  start_demo "$work/full/prism-weather.exe" title
  why=""
  if window=$(wait_window); then
    sleep 8
    import -window root "$out/title.png"
    xdotool key --window "$window" Escape 2>/dev/null
    wait_end 2
    [ "$status" = 1 ] || why="ended with status $status after Escape, not 1"
  else
    why="no window came"
  fi
  stop_demo
  [ -z "$(printed title)" ] || why+="${why:+; }printed: $(printed title | head -3)"
  build/demo-capture --data data --stills "$work/stills" --at 7.5 --quiet >"$out/stills.log" 2>&1 ||
    why+="${why:+; }demo-capture --stills failed"
  stills=("$work"/stills/*.png)
  if [ -f "$out/title.png" ] && [ ${#stills[@]} -ge 2 ]; then
    colours=$(convert "$out/title.png" -format %k info:)
    saturation=$(convert "$out/title.png" -colorspace HSL -channel G -separate -format '%[fx:mean]' info:)
    to_title=$(rmse "$out/title.png" "${stills[0]}")
    to_next=$(rmse "$out/title.png" "${stills[1]}")
    echo "title.png: $colours colours, mean saturation $saturation; RMSE to the title's still $to_title," \
      "to the next scene's $to_next"
    [ "$colours" -ge 500 ] || why+="${why:+; }only $colours colours"
    [ "$(echo "$saturation >= 0.15" | bc -l)" = 1 ] || why+="${why:+; }grey (mean saturation $saturation)"
    [ "$(echo "$to_title < $to_next" | bc -l)" = 1 ] || why+="${why:+; }nearer the next scene than the title"
  else
    why+="${why:+; }no screenshot or stills"
  fi
  verdict "title: the screen 8 s in shows the title, colourful" "$why"
fi

if want sound; then
  if [ -n "$sound_reason" ]; then
    skipped=$((skipped + 1))
    echo "SKIPPED: sound: $sound_reason"
  else
    why=""
    place "$work/sound" "$exe" tests/data/ending.it
    start_demo "$work/sound/prism-weather.exe" sound
    if [ -z "$why" ] && wait_window >/dev/null; then
      parec -d out.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$work/heard.raw" &
      record_pid=$!
      sleep 3
      kill "$record_pid" && wait "$record_pid" 2>/dev/null
      loud=$(od -An -td2 -v "$work/heard.raw" |
        awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
      echo "sound: peak $loud at the sink's monitor over 3 s"
      [ "$loud" -gt 100 ] || why="the sink's monitor heard only silence (peak $loud)"
      wait_end 30
      [ "$status" = 1 ] || why+="${why:+; }ended with status $status, not 1"
    else
      why+="${why:+; }no window came"
    fi
    stop_demo
    [ -z "$(printed sound)" ] || why+="${why:+; }printed: $(printed sound | head -3)"
    verdict "sound: the music heard at a PulseAudio null sink, the end by itself with status 1" "$why"
  fi
fi

echo "$passed passed, $failed failed, $skipped skipped"
finish 0 "cases under Wine"
