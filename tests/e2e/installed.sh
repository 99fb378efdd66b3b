#!/usr/bin/env bash
# The installed demo: `cmake --install` of the build into a new prefix, then
# the installed prism-weather started from / (which holds no data) under the
# scene probe, with DEMO_DATA unset. It must find its music and images in
# <prefix>/share/prism-weather by itself: the images are bound, and scene 2
# follows scene 1 at the first cut, which only the installed module playing
# can bring. The installed music is swapped for the timing module (same order
# list, faster rows) after its bytes are checked, so that the cut's time also
# tells which music plays: any other music.it (the repository's) cuts 10 s
# later. Then Escape ends it with status 1, having printed nothing. The
# installed prism-weather-capture, started from / too without --data, must
# find the same data and draw a few frames.
# Usage: installed.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
build_dir=$(dirname "$demo")
. "$source_dir/scripts/lib/scene_log.sh"
probed_run_begin "$source_dir"
unset DEMO_DATA

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.txt" 2>&1 || fail "install: $(tail -5 "$work/install.txt")"
program=$prefix/bin/prism-weather
share=$prefix/share/prism-weather
[ -x "$program" ] || fail "no $program"
cmp -s "$source_dir/data/music.it" "$share/music.it" || fail "music.it not installed as it is in data/"
for image in "$source_dir"/data/imgz/*.png; do
  cmp -s "$image" "$share/imgz/$(basename "$image")" || fail "$(basename "$image") not installed as it is in data/"
done
cp "$source_dir/tests/data/timing.it" "$share/music.it"
cut=$("$work/order_times" "$share/music.it" | awk '$1 == 2 { print $2 }')
[ -n "$cut" ] || fail "no order 2 in the timing module"

cd /
run_probed "$work" "$work/frames.log" "$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
demo_pid=$!
children+=("$demo_pid")
# Until a second past the cut, counted from the first frame (start-up may
# take a while on a loaded machine), at most 60 s.
for _ in $(seq 600); do
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the demo ended by itself (status $?)"; }
  if [ -s "$work/frames.log" ]; then
    first=$(awk 'NR == 1 { print $1 }' "$work/frames.log")
    [ "$(echo "$EPOCHREALTIME - $first > $cut + 1" | bc -l)" = 1 ] && break
  fi
  sleep 0.1
done
quit_with_escape "$demo_pid" "$work/stdout.txt" "$work/stderr.txt"

# The title's images bound, then the field's: scene 1, then scene 2 first
# drawn at the cut (the music starts up to 2 s before the first frame).
runs=$(scene_runs "$work/frames.log")
echo "scene runs (scene, first frame, frames):"
echo "$runs"
grep -qw title <(cut -d' ' -f2- "$work/frames.log") || fail "the title's image was never bound"
read -r scene1 _ _ < <(sed -n 1p <<<"$runs")
read -r scene2 second _ < <(sed -n 2p <<<"$runs")
[ "${scene1:-}" = 1 ] && [ "${scene2:-}" = 2 ] || fail "scenes came as $(echo $runs | awk '{print $1}'); expected 1 then 2"
first=$(awk 'NR == 1 { print $1 }' "$work/frames.log")
at=$(echo "$second - $first" | bc -l)
[ "$(echo "$at > $cut - 2 && $at < $cut + 1" | bc -l)" = 1 ] ||
  fail "scene 2 first drawn $at s after the first frame; the installed music cuts at $cut s"

# The installed capture program finds the same data from / without --data.
"$prefix/bin/prism-weather-capture" --quiet --orders 0 --max-seconds 0.05 --frames "$work/frames" \
  >"$work/capture.txt" 2>&1 || fail "prism-weather-capture from /: $(tail -3 "$work/capture.txt")"
[ -s "$work/frames/frame_000000.png" ] || fail "prism-weather-capture wrote no frame"
echo "PASS: installed into $prefix, started from /: scene 1, then scene 2 at $at s (cut at $cut s), Escape;" \
  "the capture program found the data too"
