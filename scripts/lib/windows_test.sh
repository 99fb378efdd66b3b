#!/usr/bin/env bash
# scripts/windows test: the Windows program (build-win/, built and packaged
# by scripts/windows) under Wine on a virtual X server (Xvfb, 640x480, Mesa's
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
#   ctrl-c   SIGINT to Wine (the console's Ctrl-C event for the program;
#            the probed program, a console program: Wine sends a GUI program
#            none) ends it with the interrupted status, STATUS_CONTROL_C_EXIT, whose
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
#   folder   the zip (scripts/windows package) unpacked under a folder named
#            in CJK and Cyrillic letters: with DEMO_VERBOSE=1 no data is
#            missing, the screen 8 s in is the title and the music is heard
#   minimised  the probed program, minimised and restored through the Win32
#            API (tests/support/window_state_win.c): while minimised it uses
#            under 5 % of a core, draws no frame and the music goes on; the
#            frames after the restore show the scene current then
#   scaled   a 1920x1080 Wine virtual desktop (a screen that cannot switch to
#            640x480): the finale held as in the frame case is the 4:3
#            picture 1440 wide, centred, pillars pure black, and near
#            demo-capture's 1920x1080 16:9 frame of the same moment
#   command-line  --version prints the project's version, --help speaks of
#            Windows, a bad argument gets the usage on stderr and status 2
#   resources  read back from the exe: a GUI program (no console window), the
#            icon named GLUT_ICON in the sizes drawn, the version information
#            of the project's version, the manifest (DPI awareness, supported
#            systems, asInvoker, long paths, UTF-8 code page)
#   reproducible  a second build of the program in another folder gives the
#            same bytes
# Every case that runs the program goes through run_case
# (scripts/lib/windows_case.sh): it places, starts, waits and judges.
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
. scripts/lib/windows_case.sh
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
all_cases="resources reproducible command-line scenes twinkles frame escape ctrl-c title sound folder minimised scaled"
want() { [[ " ${WINDOWS_TEST_CASES:-$all_cases} " == *" $1 "* ]]; }

exe=$root/build-win/prism-weather.exe
probed=$root/build-win-cmake/prism-weather-probed.exe
window_state=$root/build-win-cmake/window-state.exe
packages=("$root"/build-win/prism-weather-*-windows-x86_64.zip)
package=${packages[0]}
[ -f "$exe" ] && [ -f "$probed" ] && [ -f "$window_state" ] && [ -f "$package" ] ||
  finish 1 "build-win/ is not built and packaged (scripts/windows package)"
version=$(sed -n 's/^project(demo VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
command -v wine >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  finish 1 "wine, xdotool and ImageMagick are needed (scripts/windows installs them)"

# The native tools the cases compare with.
build_scene_tools "$root" "$work" || finish 1 "the scene probe's tools did not build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  nice -n 10 cmake --build build -j"$(nproc)" --target demo-capture >/dev/null ||
  finish 1 "demo-capture did not build"

# The program's file itself, before anything runs.
if want resources; then
  why=""
  subsystem=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Subsystem[[:space:]]*//p')
  echo "resources: subsystem $subsystem"
  [[ $subsystem == *"(Windows GUI)"* ]] || why="the subsystem is $subsystem, not the Windows GUI"
  wrestool -l "$exe" >"$out/resources.list" 2>&1
  cat "$out/resources.list"
  grep -q -- "--type=14 --name='GLUT_ICON'" "$out/resources.list" ||
    why+="${why:+; }no icon group named GLUT_ICON"
  mkdir -p "$work/icon"
  wrestool -x --type=14 --name=GLUT_ICON -o "$work/icon/demo.ico" "$exe" 2>/dev/null
  sizes=$(icotool -l "$work/icon/demo.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
  echo "resources: icon sizes $sizes"
  [ "$sizes" = "16 32 48 128 256 " ] || why+="${why:+; }the icon's sizes are '$sizes', not 16 32 48 128 256"
  version_strings=$(wrestool -x --raw --type=16 "$exe" 2>/dev/null | strings -el | tr '\n' '|')
  echo "resources: version information: $version_strings"
  for field in "FileVersion|$version" "ProductVersion|$version" "ProductName|Prism Weather" "FileDescription|"; do
    [[ $version_strings == *"$field"* ]] || why+="${why:+; }the version information lacks $field"
  done
  wrestool -x --raw --type=24 "$exe" >"$out/manifest.xml" 2>/dev/null
  for setting in '<requestedExecutionLevel level="asInvoker"' '>PerMonitorV2, PerMonitor</dpiAwareness>' \
    '>true/pm</dpiAware>' '>true</longPathAware>' '>UTF-8</activeCodePage>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' "version=\"$version.0\""; do
    grep -qF "$setting" "$out/manifest.xml" || why+="${why:+; }the manifest lacks $setting"
  done
  verdict "resources: a GUI program with its icon, version and manifest" "$why"
fi

# A second build of the program in another folder (the same sources and
# libraries): the same bytes, so nothing of the folder or the time is in it.
if want reproducible; then
  why=""
  if [ -z "${WINDOWS_ICON_TOOL:-}" ]; then
    why="the libraries' folders are not set (run it as scripts/windows test)"
  elif ! cmake -S src/windows -B "$work/again" -DCMAKE_TOOLCHAIN_FILE="$root/src/windows/mingw64_toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DWINDOWS_ZLIB="$WINDOWS_ZLIB" -DWINDOWS_PNG="$WINDOWS_PNG" \
    -DWINDOWS_GLUT="$WINDOWS_GLUT" -DWINDOWS_SDL2="$WINDOWS_SDL2" -DWINDOWS_OPENMPT="$WINDOWS_OPENMPT" \
    -DWINDOWS_ICON_TOOL="$WINDOWS_ICON_TOOL" >"$out/again.log" 2>&1 ||
    ! nice -n 10 cmake --build "$work/again" -j"$(nproc)" --target prism-weather >>"$out/again.log" 2>&1; then
    why="the second build failed (see $out/again.log)"
  fi
  if [ -z "$why" ]; then
    if cmp "$exe" "$work/again/prism-weather.exe" >"$out/again.cmp"; then
      echo "reproducible: both builds $(sha256sum <"$exe" | cut -c1-16)..., $(stat -c %s "$exe") bytes"
    else
      why="the two builds differ: $(head -1 "$out/again.cmp")"
    fi
  fi
  rm -rf "$work/again"
  verdict "reproducible: two builds of the program are the same bytes" "$why"
fi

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

if want scenes; then
  judge_scenes() {
    if ! check_scene_cuts "$out/scenes.log" tests/data/ending.it "$work" 0.5 >"$out/scenes.table" 2>&1; then
      why+="${why:+; }the scenes: $(grep -v '^ *[0-9]\|^scene \|frames named' "$out/scenes.table" | head -3)"
    fi
    cat "$out/scenes.table"
  }
  run_case scenes "the ending module's ten scenes in order, each cut within 0.5 s, status 1" \
    "$probed" tests/data/ending.it 90 - judge_scenes SCENE_PROBE_LOG="Z:$out/scenes.log"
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

# Acts of the cases: each takes the window's id.
act_key_escape() {  # a second of the demo, then Escape
  sleep 1
  xdotool key --window "$1" Escape 2>/dev/null
}
act_interrupt() {  # a second of the demo, then SIGINT to Wine: the console's Ctrl-C
  sleep 1
  kill -INT "$demo_pid"
}
act_held_frame() {  # until the probe has read the held frame back (60 s at most), then Escape
  local log=$out/$held_name.log i
  for ((i = 0; i < 600; ++i)); do
    grep -q ' frame=' "$log" 2>/dev/null && break
    sleep 0.1
  done
  xdotool key --window "$1" Escape 2>/dev/null
}

# The held moment's frame in demo-capture's frames of the same module at
# $1 (WxH, --frame $2): prints the file's name, after its frames are written
# to $work/captured-$1. demo-capture ticks every 882 samples and draws a frame
# every 735 from the music's start, each frame after the ticks at or before
# its sample, and its range starts with the frame whose span holds the start
# of order 17. The finale's cut is on order 17's only row played (the module
# goes on to order 18): its last tick there resets the clock; 14 ticks later
# the clock has had 15.
captured_held_frame() {
  local size=$1 frame=$2 dir=$work/captured-$1 index
  mkdir -p "$work/frame_data"
  cp tests/data/ending.it "$work/frame_data/music.it"
  ln -sfn "$root/data/imgz" "$work/frame_data/imgz"
  build/demo-capture --data "$work/frame_data" --orders 17-18 --max-seconds 1 --size "$size" --frame "$frame" \
    --frames "$dir" --quiet >"$out/captured-$size.log" 2>&1 || return 1
  index=$("$work/order_times" tests/data/ending.it | awk '
    $1 == 17 { s0 = $2 * 44100 } $1 == 18 { s1 = $2 * 44100 }
    function ceil(x) { return x == int(x) ? x : int(x) + 1 }
    END { last = ceil(s1 / 882) - 1; held = (last + 14) * 882; printf "%06d", ceil(held / 735) - int(s0 / 735) }')
  [ -f "$dir/frame_$index.png" ] && echo "$dir/frame_$index.png"
}

# The largest difference of any channel of any pixel (ImageMagick's PAE, 0 to
# 1) and the root mean square one (RMSE, 0 to 1).
pae() { compare -metric PAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }

if want frame; then
  judge_frame() {
    local at d
    if ! grep -q ' frame=640x480$' "$out/frame.log" || ! convert "$out/frame.ppm" "$out/frame.png"; then
      why+="${why:+; }no 640x480 frame read back ($(grep -E ' (frame|held)' "$out/frame.log" | tr '\n' ' '))"
      return
    fi
    if ! at=$(captured_held_frame 640x480 4:3); then
      why+="${why:+; }demo-capture wrote no frame of the held moment"
      return
    fi
    cp "$at" "$out/frame_captured.png"
    d=$(pae "$out/frame.png" "$at")
    echo "frame: demo-capture's $(basename "$at"), peak difference" \
      "$(echo "$d * 255" | bc -l | xargs printf '%.1f') of 255," \
      "PSNR $(compare -metric PSNR "$out/frame.png" "$at" null: 2>&1 | cut -d' ' -f1) dB"
    [ "$(echo "$d * 255 <= 2.001" | bc -l)" = 1 ] ||
      why+="${why:+; }differs from demo-capture's $(basename "$at") by up to $(echo "$d * 255" | bc -l | xargs printf '%.0f')/255"
  }
  held_name=frame
  run_case frame "the finale held 15 ticks into its clock is demo-capture's within rounding" \
    "$probed" tests/data/ending.it 2 act_held_frame judge_frame \
    SCENE_PROBE_LOG="Z:$out/frame.log" SCENE_PROBE_HOLD="10 15" SCENE_PROBE_FRAME="Z:$out/frame.ppm"
fi

if want escape; then
  run_case escape "Escape ends with status 1" "$exe" tests/data/ending.it 2 act_key_escape -
fi

if want ctrl-c; then
  case_status=58
  # The probed program, linked for the console subsystem: Wine gives a GUI
  # program no console control event (neither for SIGINT nor under cmd).
  run_case ctrl-c "the console's Ctrl-C ends it as an interrupted program" "$probed" tests/data/ending.it 3 \
    act_interrupt -
fi

# The screen 8 s in (the title) against demo-capture's stills 7.5 s after each
# cut (the latest moment every scene has), the title's own and the next
# scene's, computed once; saved as $out/$screen_name.png, then Escape.
act_title_screen() {
  sleep 8
  import -window root "$out/$screen_name.png"
  xdotool key --window "$1" Escape 2>/dev/null
}
judge_title() {
  local shot=$out/$screen_name.png colours saturation to_title to_next
  [ -d "$work/stills" ] ||
    build/demo-capture --data data --stills "$work/stills" --at 7.5 --quiet >"$out/stills.log" 2>&1 ||
    why+="${why:+; }demo-capture --stills failed"
  local stills=("$work"/stills/*.png)
  if [ ! -f "$shot" ] || [ ${#stills[@]} -lt 2 ]; then
    why+="${why:+; }no screenshot or stills"
    return
  fi
  colours=$(convert "$shot" -format %k info:)
  saturation=$(convert "$shot" -colorspace HSL -channel G -separate -format '%[fx:mean]' info:)
  to_title=$(rmse "$shot" "${stills[0]}")
  to_next=$(rmse "$shot" "${stills[1]}")
  echo "$screen_name.png: $colours colours, mean saturation $saturation; RMSE to the title's still $to_title," \
    "to the next scene's $to_next"
  [ "$colours" -ge 500 ] || why+="${why:+; }only $colours colours"
  [ "$(echo "$saturation >= 0.15" | bc -l)" = 1 ] || why+="${why:+; }grey (mean saturation $saturation)"
  [ "$(echo "$to_title < $to_next" | bc -l)" = 1 ] || why+="${why:+; }nearer the next scene than the title"
}

if want title; then
  screen_name=title
  run_case title "the screen 8 s in shows the title, colourful" "$exe" data/music.it 2 act_title_screen judge_title
fi

# The loudest sample heard at the null sink's monitor over $1 s.
heard_peak() {
  parec -d out.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$work/heard.raw" &
  local record_pid=$!
  sleep "$1"
  kill "$record_pid" && wait "$record_pid" 2>/dev/null
  od -An -td2 -v "$work/heard.raw" |
    awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}
act_listen() {  # 3 s at the sink's monitor, then the end by itself
  local loud
  loud=$(heard_peak 3)
  echo "sound: peak $loud at the sink's monitor over 3 s"
  [ "$loud" -gt 100 ] || why+="${why:+; }the sink's monitor heard only silence (peak $loud)"
}

if want sound; then
  if [ -n "$sound_reason" ]; then
    skipped=$((skipped + 1))
    echo "SKIPPED: sound: $sound_reason"
  else
    run_case sound "the music heard at a PulseAudio null sink, the end by itself with status 1" \
      "$exe" tests/data/ending.it 30 act_listen -
  fi
fi

# The zip unpacked under a folder whose name no ANSI code page holds.
if want folder; then
  act_folder() {
    local loud
    if [ -z "$sound_reason" ]; then
      loud=$(heard_peak 3)
      echo "folder: peak $loud at the sink's monitor over 3 s"
      [ "$loud" -gt 100 ] || why+="${why:+; }the sink's monitor heard only silence (peak $loud)"
      sleep 5
    else
      sleep 8
    fi
    import -window root "$out/$screen_name.png"
    xdotool key --window "$1" Escape 2>/dev/null
  }
  judge_folder() {
    judge_title
    ! grep -i 'data from\|missing\|unreadable' "$out/folder.err" >/dev/null ||
      why+="${why:+; }$(grep -i 'data from\|missing\|unreadable' "$out/folder.err" | head -1)"
    [ -s "$out/folder.out" ] && why+="${why:+; }printed on stdout: $(head -2 "$out/folder.out")"
  }
  screen_name=folder case_folder="田中-Данные/Prism Weather" case_prints=1
  run_case folder "the zip unpacked under a CJK and Cyrillic folder name plays its data" \
    "$package" - 2 act_folder judge_folder DEMO_VERBOSE=1
  ls "$work/田中-Данные/Prism Weather" >"$out/folder.ls"
fi

# The CPU time (user and system, in clock ticks) the process $1 has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# The share of one core the demo's process used over $1 s, in per cent.
cpu_share() {
  local before after
  before=$(cpu_ticks "$demo_pid")
  sleep "$1"
  after=$(cpu_ticks "$demo_pid")
  [ -n "$before" ] && [ -n "$after" ] || { echo 100; return; }  # it ended: no figure
  echo "($after - $before) * 100 / ($1 * $(getconf CLK_TCK))" | bc -l | xargs printf '%.1f'
}

if want minimised; then
  # The ending module lasts about ten seconds: minimised from about 3 s to
  # about 6 s in, so that the cuts after the restore are drawn.
  act_minimise() {
    local visible hidden first_half second_half loud=""
    sleep 0.5
    visible=$(cpu_share 1.5)
    wine "$window_state" minimise || why+="${why:+; }window-state.exe found no window to minimise"
    sleep 0.3
    minimised_from=$(date +%s.%N)
    local listener=""
    if [ -z "$sound_reason" ]; then
      heard_peak 2.5 >"$work/minimised.peak" &
      listener=$!
    fi
    # Two halves, the quieter one judged: a burst of the Wine server's or the
    # sound server's in one half is not the program drawing.
    first_half=$(cpu_share 1.25)
    second_half=$(cpu_share 1.25)
    hidden=$(printf '%s\n' "$first_half" "$second_half" | sort -n | head -1)
    [ -z "$listener" ] || wait "$listener"
    [ -z "$sound_reason" ] && loud=$(cat "$work/minimised.peak")
    minimised_to=$(date +%s.%N)
    wine "$window_state" restore || why+="${why:+; }window-state.exe found no window to restore"
    echo "minimised: $visible % of a core shown, $first_half and $second_half % minimised${loud:+, peak $loud heard minimised}"
    [ "$(echo "$hidden < 5" | bc -l)" = 1 ] || why+="${why:+; }$hidden % of a core while minimised"
    [ -z "$loud" ] || [ "$loud" -gt 100 ] || why+="${why:+; }silence while minimised (peak $loud)"
  }
  judge_minimised() {
    local drawn after
    # Frame lines (with a twinkle column) logged while it was minimised, and
    # after the restore.
    drawn=$(awk -v a="$minimised_from" -v b="$minimised_to" '/ twinkle=/ && $1 > a && $1 < b' \
      "$out/minimised.log" | wc -l)
    after=$(awk -v b="$minimised_to" '/ twinkle=/ && $1 > b' "$out/minimised.log" | wc -l)
    echo "minimised: $drawn frames drawn while minimised, $after after the restore"
    [ "$drawn" = 0 ] || why+="${why:+; }$drawn frames drawn while minimised"
    [ "$after" -gt 0 ] || why+="${why:+; }no frame drawn after the restore"
    if ! check_scene_cuts "$out/minimised.log" tests/data/ending.it "$work" 0.5 >"$out/minimised.table" 2>&1; then
      why+="${why:+; }the scenes: $(grep -v '^ *[0-9]\|^scene \|frames named' "$out/minimised.table" | head -3)"
    fi
  }
  minimised_from=0 minimised_to=0
  run_case minimised "minimised it draws nothing, under 5 % of a core, the music going on" \
    "$probed" tests/data/ending.it 30 act_minimise judge_minimised SCENE_PROBE_LOG="Z:$out/minimised.log"
fi

# A 1920x1080 Wine virtual desktop on an X screen of that size: the screen
# cannot switch to 640x480, so the picture is scaled into a full-screen
# window between black pillars.
if want scaled; then
  judge_scaled() {
    local at pillars d
    if ! grep -q ' frame=1920x1080$' "$out/scaled.log" || ! convert "$out/scaled.ppm" "$out/scaled.png"; then
      why+="${why:+; }no 1920x1080 frame read back ($(grep -E ' (frame|held)' "$out/scaled.log" | tr '\n' ' '))"
      return
    fi
    # The pillars, 240 columns each side, every pixel 0 in every channel.
    pillars=$(convert "$out/scaled.png" \( +clone -crop 240x1080+0+0 \) \( -clone 0 -crop 240x1080+1680+0 \) \
      -delete 0 +append -format '%[fx:maxima.r*255] %[fx:maxima.g*255] %[fx:maxima.b*255]' info:)
    [ "$pillars" = "0 0 0" ] || why+="${why:+; }the pillars are not black (largest channels $pillars)"
    if ! at=$(captured_held_frame 1920x1080 16:9); then
      why+="${why:+; }demo-capture wrote no frame of the held moment"
      return
    fi
    cp "$at" "$out/scaled_captured.png"
    d=$(rmse "$out/scaled.png" "$at")
    echo "scaled: pillars' largest channels $pillars; RMSE to demo-capture's $(basename "$at") $d"
    [ "$(echo "$d < $scaled_rmse_limit" | bc -l)" = 1 ] ||
      why+="${why:+; }RMSE $d to demo-capture's $(basename "$at"), over $scaled_rmse_limit"
  }
  scaled_rmse_limit=0.03
  main_display=$DISPLAY main_xvfb=$xvfb_pid
  unset DISPLAY
  if start_virtual_display "$first_display" "$last_display" 1920x1080; then
    wide_xvfb=$xvfb_pid xvfb_pid=$main_xvfb
    held_name=scaled case_status=any case_window='Wine desktop$'
    case_launcher=(wine explorer /desktop=prism-weather,1920x1080)
    run_case scaled "on a 1920x1080 desktop the 4:3 picture between black pillars, as demo-capture's" \
      "$probed" tests/data/ending.it 5 act_held_frame judge_scaled \
      SCENE_PROBE_LOG="Z:$out/scaled.log" SCENE_PROBE_HOLD="10 15" SCENE_PROBE_FRAME="Z:$out/scaled.ppm"
    kill "$wide_xvfb" 2>/dev/null
  else
    xvfb_pid=$main_xvfb
    verdict "scaled: a 1920x1080 X screen" "none came up"
  fi
  export DISPLAY=$main_display
fi

# The command line's answers: printed where the streams lead, else a message
# box.
if want command-line; then
  judge_version() {
    [ "$(tr -d '\r' <"$out/version.out")" = "prism-weather $version" ] ||
      why+="${why:+; }--version printed '$(head -c 80 "$out/version.out")', not 'prism-weather $version'"
    [ -s "$out/version.err" ] && why+="${why:+; }printed on stderr: $(head -1 "$out/version.err")"
  }
  case_args=(--version) case_status=0 case_prints=1
  run_case version "--version prints the project's version" "$exe" tests/data/ending.it 30 - judge_version

  judge_help() {
    local word
    tr -d '\r' <"$out/help.out" >"$out/help.txt"
    grep -q '^Usage: prism-weather.exe \[--window\] \[--monitor NAME\]$' "$out/help.txt" ||
      why+="${why:+; }no usage line"
    for word in 'Windows' '\\.\DISPLAY2' 'wasapi' 'imgz\' 'This run reads: Z:\'; do
      grep -qF "$word" "$out/help.txt" || why+="${why:+; }the help does not say $word"
    done
    for word in RandR xrandr 'DISPLAY ' alsa pulseaudio '<prefix>' 'imgz/' 'X server'; do
      ! grep -qF "$word" "$out/help.txt" || why+="${why:+; }the help says $word"
    done
  }
  case_args=(--help) case_status=0 case_prints=1
  run_case help "--help speaks of Windows" "$exe" tests/data/ending.it 30 - judge_help

  judge_refused() {
    [ -s "$out/refused.out" ] && why+="${why:+; }printed on stdout: $(head -1 "$out/refused.out")"
    [ "$(head -1 "$out/refused.err" | tr -d '\r')" = "prism-weather: unknown option '--colour'" ] ||
      why+="${why:+; }stderr began '$(head -1 "$out/refused.err")'"
    grep -q '^Usage: ' "$out/refused.err" || why+="${why:+; }no usage on stderr"
  }
  case_args=(--colour) case_status=2 case_prints=1
  run_case refused "a bad argument: the usage on stderr, status 2" "$exe" tests/data/ending.it 30 - judge_refused
fi

echo "$passed passed, $failed failed, $skipped skipped"
finish 0 "cases under Wine"
