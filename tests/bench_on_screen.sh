#!/usr/bin/env bash
# Benchmark, not a test: how many frames the real demo draws on a virtual
# screen of 640x480 and of 1920x1080 (where it scales the 640x480 picture
# into the centred 1440x1080 rectangle), one run after the other, each the
# whole timing module (tests/data/timing.it, 28.4 s, which ends the demo by
# itself). Frames are counted at the buffer swap (or the X server's scaled
# composite that replaces it) by tests/support/scene_probe.c.
# Prints per screen the frames, the mean frame time and the ratio of the two
# counts, with the load average before each run: on a shared machine the
# wall-clock figures follow it. So it also prints the processor time per
# frame of the demo (its threads and Mesa's) and of the X server (which
# receives every frame), which other work on the machine hardly changes.
# Usage: tests/bench_on_screen.sh <path to build/demo> [SIZE ...]   (sizes
# default to 640x480 1920x1080; DEMO_BENCH_ENV="VAR=value ..." for the demo)
set -u
demo=$(readlink -f "$1")
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(640x480 1920x1080)
read -r -a extra_env <<<"${DEMO_BENCH_ENV:-}"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$source_dir/scripts/lib/scene_log.sh"
build_scene_tools "$source_dir" "$work" || { echo "cannot build the scene probe"; exit 1; }
mkdir -p "$work/run"
ln -s "$source_dir/data/imgz" "$work/run/imgz"
cp "$source_dir/tests/data/timing.it" "$work/run/music.it"

first_frames=""
printf '%-10s %7s %9s %13s %7s %14s %14s  %s\n' screen frames seconds "ms per frame" ratio "demo cpu ms/f" "X cpu ms/f" \
  "load before"
for size in "${sizes[@]}"; do
  for n in $(seq 360 379); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  log="$work/frames-$size.log"
  # An empty runtime folder: no sound server's sockets, SDL's silent output.
  mkdir -p -m 700 "$work/runtime"
  (cd "$work/run" && XDG_RUNTIME_DIR="$work/runtime" DISPLAY=":$n" SCENE_PROBE_LOG=$log \
    LD_PRELOAD=$work/scene_probe.so exec env DEMO_DRAW_ALL=0 "${extra_env[@]}" "$demo" >/dev/null 2>&1) &
  demo_pid=$!
  # Processor time in clock ticks, sampled until the demo ends (the last
  # quarter second is lost), the demo's with all its threads, and the X
  # server's at the end.
  demo_ticks=0
  for _ in $(seq 240); do
    stat=$(cat "/proc/$demo_pid/stat" 2>/dev/null) || break
    demo_ticks=$(awk '{ print $14 + $15 }' <<<"$stat")
    sleep 0.25
  done
  kill "$demo_pid" 2>/dev/null
  wait "$demo_pid" 2>/dev/null
  tick=$(getconf CLK_TCK)
  demo_cpu=$(echo "$demo_ticks / $tick" | bc -l)
  x_cpu=$(awk -v tick="$tick" '{ print ($14 + $15) / tick }' "/proc/$xvfb_pid/stat")
  kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  frames=$(wc -l <"$log")
  seconds=$(awk 'NR == 1 { first = $1 } { last = $1 } END { printf "%.2f", last - first }' "$log")
  [ -z "$first_frames" ] && first_frames=$frames
  printf '%-10s %7d %9s %13.2f %7.2f %14.2f %14.2f  %s\n' "$size" "$frames" "$seconds" \
    "$(echo "1000 * $seconds / $frames" | bc -l)" "$(echo "$frames / $first_frames" | bc -l)" \
    "$(echo "1000 * $demo_cpu / $frames" | bc -l)" "$(echo "1000 * $x_cpu / $frames" | bc -l)" "$load"
done
