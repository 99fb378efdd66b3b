#!/usr/bin/env bash
# The whole demo with the committed data, under the X server of $DISPLAY (or
# an Xvfb of its own when none is set):
# - the scenes come as 1, 2, 3, 4, 7, 6, 5, 9, 8, 10, each first drawn within
#   half a second of its cut in the music: every frame is logged by the scene
#   probe (scripts/lib/scene_log.sh) and named after the images it draws;
# - a screenshot 5 s into each scene (kept in <build>/e2e_shots/ to look at),
#   none dark between the letterbox bars, and each clearly unlike the one
#   before it there: the root mean square difference of the rows between the
#   bars (the twinkle rows left out), brought down to 16x6, at least 0.05:
#   two pictures that differ only in their twinkles and drifting clouds do
#   not pass (the finale, nearly still, changes by 0.007 in 3.5 s), two
#   different scenes differ by 0.09 or more. Which scene each frame draws is
#   the probe's check above;
# - the end by itself with status 1 when the music reaches order 18, row 38,
#   and nothing printed;
# - memory: the resident size (VmRSS) sampled every second over the whole
#   play, into e2e_shots/rss.txt ("second kB"); the largest sample of the
#   last 30 s may exceed that of seconds 10-20 by at most
#   DEMO_E2E_GROWTH_KB (default 32768: each new scene's first frames make
#   Mesa's llvmpipe build and keep code for new drawing states, steps of a
#   few MB at cuts, about 17 MB over a play, which are not a leak; a leak of
#   64 KB a frame grew 76 MB on a machine drawing 7 frames a second).
# Usage: whole_demo.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
shots="$(dirname "$demo")/e2e_shots"
growth_kb=${DEMO_E2E_GROWTH_KB:-32768}
rm -rf "$shots" && mkdir -p "$shots"
. "$source_dir/scripts/lib/scene_log.sh"
# The X server of $DISPLAY, else an Xvfb of its own.
. "$source_dir/scripts/lib/virtual_display.sh"
start_virtual_display 130 160 || fail "no X server"
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
build_scene_tools "$source_dir" "$shots" || fail "cannot build the scene probe"

# The music: speed 6 at tempo 125, 64-row orders of 7.68 s. Each cut is at row
# 0 of its order; the veil after a cut is gone 3.6 s later.
order_seconds=7.68
end_seconds=$(echo "18 * $order_seconds + 38 * 0.12" | bc -l)

cd "$source_dir/data"
start=$EPOCHREALTIME
run_probed "$shots" "$shots/frames.log" "$demo" >"$shots/stdout.txt" 2>"$shots/stderr.txt" &
pid=$!

# Resident memory about once a second until the demo ends, with the second
# of the play it was taken in.
(
  first_second=$EPOCHSECONDS
  while kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) && [ -n "$kb" ]; do
    echo "$((EPOCHSECONDS - first_second)) $kb"
    sleep 1
  done
) >"$shots/rss.txt" &
sampler=$!

for i in "${!scene_cut_orders[@]}"; do
  at=$(echo "${scene_cut_orders[$i]} * $order_seconds + 5" | bc -l)
  now=$(echo "$EPOCHREALTIME - $start" | bc -l)
  wait_for=$(echo "$at - $now" | bc -l)
  [ "$(echo "$wait_for > 0" | bc)" = 1 ] && sleep "$wait_for"
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before scene ${scene_play_order[$i]}"
  import -window root "$shots/$(printf '%02d' "$i")_scene${scene_play_order[$i]}.png" || fail "no screenshot"
done

wait "$pid"
status=$?
elapsed=$(echo "$EPOCHREALTIME - $start" | bc -l)
wait "$sampler"
echo "ended with status $status after $elapsed s (music end at $end_seconds s)"
[ "$status" = 1 ] || fail "exit status $status, expected 1"
[ "$(echo "($elapsed - $end_seconds) < 1.5 && ($elapsed - $end_seconds) > -0.5" | bc)" = 1 ] ||
  fail "ended at $elapsed s, expected about $end_seconds s"
[ -s "$shots/stdout.txt" ] && fail "the demo printed on stdout"
[ -s "$shots/stderr.txt" ] && fail "the demo printed on stderr"

check_scene_times "$shots/frames.log" "$source_dir/data/music.it" "$shots" 0.5 || fail "scenes out of order or time"

# Each screenshot clearly unlike the one before it between the bars.
mkdir -p "$shots/small"
previous=""
for i in "${!scene_play_order[@]}"; do
  shot=$(printf '%s/%02d_scene%s.png' "$shots" "$i" "${scene_play_order[$i]}")
  small="$shots/small/$(basename "$shot")"
  convert "$shot" -crop 640x220+0+130 +repage -resize '16x6!' "$small" || fail "cannot shrink $(basename "$shot")"
  if [ -n "$previous" ]; then
    d=$(compare -metric RMSE "$previous" "$small" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    [ -n "$d" ] || fail "cannot compare $(basename "$previous") with $(basename "$small")"
    echo "scene ${scene_play_order[$i]}: $d from the screenshot before"
    [ "$(echo "$d >= 0.05" | bc -l)" = 1 ] ||
      fail "the screenshot in scene ${scene_play_order[$i]} is nearly the one before ($d)"
  fi
  previous=$small
done
for shot in "$shots"/*_scene*.png; do
  mean=$(convert "$shot" -crop 640x280+0+100 -colorspace Gray -format '%[fx:mean]' info:)
  [ "$(echo "$mean > 0.05" | bc -l)" = 1 ] || fail "$(basename "$shot") is dark (mean $mean)"
done

# Memory over the play.
read -r early late < <(awk '$1 >= 10 && $1 <= 20 && $2 > e { e = $2 } { kb[$1] = $2; last = $1 }
  END { for (s = last - 30; s <= last; ++s) if (kb[s] > l) l = kb[s]; print e + 0, l + 0 }' "$shots/rss.txt")
echo "resident memory: $early kB at most in seconds 10-20, $late kB at most in the last 30 s"
[ "$early" -gt 0 ] && [ "$late" -gt 0 ] || fail "too few memory samples ($(wc -l <"$shots/rss.txt"))"
[ $((late - early)) -le "$growth_kb" ] || fail "memory grew by $((late - early)) kB (limit $growth_kb kB)"
echo "PASS: ten scenes in order and on time, end by itself with status 1, memory steady"
