# Sourced by the end-to-end scripts that check which scene the real demo draws
# and when. The demo runs with tests/support/scene_probe.c preloaded, which
# logs per frame the images it binds and whether it draws triangles; each
# frame is named after the scene whose own images it binds (the globe binds
# none of its own and is the one scene drawn with triangles). The demo runs on
# its default drawing path, as shipped (DEMO_DRAW_ALL is removed from its
# environment): an object left out because it cannot change a pixel still
# binds its texture, so every frame still names its scene's images. The
# literal path's pictures are held equal to these by tests/test_skipping.cpp.
#
# probed_run_begin SOURCE_DIR   for a script that runs the probed demo: makes
#   the folder $work (removed at exit, with every process listed in
#   $children killed and the X server stopped if it was started here), a
#   virtual X server unless $DISPLAY has one (scripts/lib/virtual_display.sh),
#   and the probe and order_times in $work; fails the script (fail) when any
#   of it cannot be had.
# build_scene_tools SOURCE_DIR OUT_DIR   builds OUT_DIR/scene_probe.so and
#   OUT_DIR/order_times (the start of each order of a module)
# run_probed OUT_DIR LOG COMMAND... &    runs COMMAND with the probe, logging
#   to LOG; meant to run in the background, where it replaces its subshell,
#   so that $! is the command's own process
# scene_runs LOG   prints the scenes drawn, in order, one line per run of
#   frames: "<scene> <time of its first frame> <frames>". Frames of no scene
#   or of two (a cut between two dispatch tests) and runs of one frame are
#   left out, and the runs around them joined.
# quit_with_escape PID STDOUT STDERR   presses Escape (once a second, up to
#   20 times) until the demo PID, a child of this shell, ends; fails the
#   script unless it ended with status 1 having written nothing to the files
#   STDOUT and STDERR it printed into. Empties $children (the demo is gone).
# check_scene_times LOG MODULE OUT_DIR SLACK   checks that the scenes came as
#   1, 2, 3, 4, 7, 6, 5, 9, 8, 10, each first drawn within SLACK seconds of
#   the start of its order in MODULE. The music starts a little before the
#   first frame (start-up plays it, then draws): counted from the first
#   frame, every cut comes early by about the same start-up time, taken as
#   the median over the cuts (0 to 2 s, or up to SLACK late). Prints a table;
#   status 1 when not.
# check_scene_cuts LOG MODULE OUT_DIR SLACK   the same order from the cuts
#   the timeline made ("<seconds> cut=<scene> heard=<frame> driver=<name>"
#   lines, one per tick that changed the scene, the first tick's scene
#   first), each cut within SLACK seconds of its order's start in the music
#   heard when it was made (the frame heard then, at 44100 frames a second);
#   and every frame whose images name one scene shows a scene that was
#   current at some moment since the frame before it was logged. Prints a
#   table; status 1 when not.
fail() { echo "FAIL: $*"; exit 1; }

probed_run_end() {
  [ ${#children[@]} -gt 0 ] && kill -9 "${children[@]}" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

quit_with_escape() {
  local pid=$1 status
  for _ in $(seq 20); do
    xdotool key Escape
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
  done
  kill -0 "$pid" 2>/dev/null && fail "the demo did not end on Escape"
  wait "$pid"
  status=$?
  children=()
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [ -s "$2" ] && fail "the demo printed on stdout"
  [ -s "$3" ] && fail "the demo printed on stderr: $(head -c 2000 "$3")"
  return 0
}

probed_run_begin() {
  work=$(mktemp -d)
  children=()
  trap probed_run_end EXIT
  . "$1/scripts/lib/virtual_display.sh"
  start_virtual_display 130 160 || fail "no X server"
  build_scene_tools "$1" "$work" || fail "cannot build the scene probe"
}

scene_cut_orders=(0 2 4 6 8 10 12 14 16 17)
scene_play_order=(1 2 3 4 7 6 5 9 8 10)

build_scene_tools() {
  cc -shared -fPIC -O2 -o "$2/scene_probe.so" "$1/tests/support/scene_probe.c" -ldl &&
    cc -O1 -o "$2/order_times" "$1/tests/support/order_times.c" -lopenmpt
}

run_probed() {
  local tools=$1 log=$2
  shift 2
  export SCENE_PROBE_LOG=$log LD_PRELOAD=$tools/scene_probe.so
  unset DEMO_DRAW_ALL
  exec "$@"
}

# The awk function scene_of: the one scene whose images the frame line in $0
# binds, 0 for none or several.
scene_of_awk='
    function scene_of(   i, n, s, found) {
      n = 0
      for (i = 2; i <= NF; ++i) {
        s = 0
        if ($i == "title" || $i == "title_light") s = 1
        else if ($i == "startmove" || $i == "veryslow") s = 2
        else if ($i == "m4" || $i == "notice" || $i == "thebeauty") s = 3
        else if ($i == "ramka") s = 4
        else if ($i == "cameo" || $i == "dmove") s = 5
        else if ($i == "welove" || $i ~ /^greet[1-7]$/) s = 6
        else if ($i == "chaos") s = 7
        else if ($i == "sigil") s = 8
        else if ($i == "triangles") s = 9
        else if ($i == "japan" || $i == "blob" || $i == "village") s = 10
        if (s && !(s in found)) { found[s] = 1; ++n; one = s }
      }
      return n == 1 ? one : 0
    }'
scene_runs() {
  awk "$scene_of_awk"'
    function flush() {
      if (run_scene && run_frames > 1) {
        if (count && scenes[count] == run_scene) frames[count] += run_frames
        else { ++count; scenes[count] = run_scene; first[count] = run_first; frames[count] = run_frames }
      }
    }
    {
      s = scene_of()
      if (s == 0) next
      if (s != run_scene) { flush(); run_scene = s; run_first = $1; run_frames = 0 }
      ++run_frames
    }
    END {
      flush()
      for (i = 1; i <= count; ++i) print scenes[i], first[i], frames[i]
    }' "$1"
}

check_scene_times() {
  local log=$1 module=$2 tools=$3 slack=$4
  local -a order_start runs offsets=()
  local order seconds start ok=0 i scene first frames due median
  while read -r order seconds; do order_start[order]=$seconds; done < <("$tools/order_times" "$module")
  [ ${#order_start[@]} -gt 17 ] || { echo "the module has fewer than 18 orders"; return 1; }
  start=$(awk 'NR == 1 { print $1 }' "$log")
  [ -n "$start" ] || { echo "no frame was logged"; return 1; }
  mapfile -t runs < <(scene_runs "$log")
  # Each cut's first frame against its time in the music: the music started
  # before the first frame, by minus the median of these offsets.
  for i in "${!runs[@]}"; do
    [ "$i" -gt 0 ] && [ "$i" -lt ${#scene_play_order[@]} ] || continue
    read -r scene first frames <<<"${runs[$i]}"
    offsets+=("$(echo "$first - $start - ${order_start[${scene_cut_orders[$i]}]}" | bc -l)")
  done
  median=$(printf '%s\n' "${offsets[@]}" | sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 0 }')
  echo "scene  due in music  first drawn  frames   (seconds from the first frame; music started" \
    "$(echo "-($median)" | bc -l) s before it)"
  for i in "${!runs[@]}"; do
    read -r scene first frames <<<"${runs[$i]}"
    due="-"
    [ "$i" -lt ${#scene_play_order[@]} ] && due=${order_start[${scene_cut_orders[$i]}]}
    printf '%5s  %12s  %11.3f  %6s\n' "$scene" "$due" "$(echo "$first - $start" | bc -l)" "$frames"
  done
  local got="" want="${scene_play_order[*]}"
  for i in "${!runs[@]}"; do got+="${runs[$i]%% *} "; done
  if [ "${got% }" != "$want" ]; then
    echo "scenes came as: ${got% }; expected: $want"
    ok=1
  fi
  if [ "$(echo "$median < -2 || $median > $slack" | bc -l)" = 1 ]; then
    echo "the cuts come $median s after their time in the music, counted from the first frame"
    ok=1
  fi
  for i in "${!runs[@]}"; do
    [ "$i" -gt 0 ] && [ "$i" -lt ${#scene_play_order[@]} ] || continue
    read -r scene first frames <<<"${runs[$i]}"
    due=${order_start[${scene_cut_orders[$i]}]}
    if [ "$(echo "d = ($first - $start) - $due - $median; d < -$slack || d > $slack" | bc -l)" = 1 ]; then
      echo "scene $scene first drawn at $(echo "$first - $start" | bc -l) s, due at $due s in the music (+-$slack)"
      ok=1
    fi
  done
  return $ok
}

check_scene_cuts() {
  local log=$1 module=$2 tools=$3 slack=$4
  local -a order_start cuts=() times=() heard=() drivers=()
  local order seconds scene at frame driver ok=0 i d
  while read -r order seconds; do order_start[order]=$seconds; done < <("$tools/order_times" "$module")
  [ ${#order_start[@]} -gt 17 ] || { echo "the module has fewer than 18 orders"; return 1; }
  while read -r at scene frame driver; do
    times+=("$at")
    cuts+=("$scene")
    heard+=("$frame")
    drivers+=("$driver")
  done < <(sed -n 's/^\([0-9.]*\) cut=\([0-9]*\) heard=\([0-9]*\) driver=\(.*\)$/\1 \2 \3 \4/p' "$log")
  [ ${#cuts[@]} -gt 0 ] || { echo "no cut was logged"; return 1; }
  echo "scene  due in music  heard at cut  late by  wall clock   (seconds; music through SDL's ${drivers[0]} driver)"
  for i in "${!cuts[@]}"; do
    [ "$i" -gt 0 ] && [ "$i" -lt ${#scene_play_order[@]} ] || continue
    d=$(echo "${heard[$i]} / 44100 - ${order_start[${scene_cut_orders[$i]}]}" | bc -l)
    printf '%5s  %12s  %12.3f  %7.3f  %10.3f\n' "${cuts[$i]}" "${order_start[${scene_cut_orders[$i]}]}" \
      "$(echo "${heard[$i]} / 44100" | bc -l)" "$d" "$(echo "${times[$i]} - ${times[0]}" | bc -l)"
    if [ "$(echo "$d < -$slack || $d > $slack" | bc -l)" = 1 ]; then
      echo "scene ${cuts[$i]} cut $d s from its time in the music heard (+-$slack)"
      ok=1
    fi
  done
  if [ "${cuts[*]}" != "${scene_play_order[*]}" ]; then
    echo "scenes came as: ${cuts[*]}; expected: ${scene_play_order[*]}"
    ok=1
  fi
  # Frames against the cuts: the scenes current from the previous frame's
  # line to this one's (the lines are in the order they were written).
  local frames
  frames=$(awk "$scene_of_awk"'
    BEGIN { current = 1; since[1] = 1 }  # the scene before the first tick
    $2 ~ /^cut=/ { sub("cut=", "", $2); current = $2; since[current] = 1; next }
    $NF !~ /^twinkle=/ { next }  # not a frame
    {
      s = scene_of()
      if (s) {
        ++named
        if (!(s in since)) { ++wrong; if (wrong <= 3) printf "frame at %s shows scene %d, current: %s\n", $1, s, current }
      }
      delete since
      if (current != "") since[current] = 1
    }
    END { printf "%d frames named one scene, %d of them a scene not current while drawn\n", named, wrong + 0 }' "$log")
  echo "$frames"
  [ "$(tail -n 1 <<<"$frames" | awk '{ print $6 }')" = 0 ] || ok=1
  return $ok
}
