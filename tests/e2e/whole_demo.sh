#!/usr/bin/env bash
# The whole demo with the committed data, under the X server of $DISPLAY:
# - the scenes come as 1, 2, 3, 4, 7, 6, 5, 9, 8, 10, each first drawn within
#   half a second of its cut in the music: every frame is logged by the scene
#   probe (scripts/lib/scene_log.sh) and named after the images it draws;
# - a screenshot 5 s into each scene (kept in <build>/e2e_shots/ to look at),
#   none dark between the letterbox bars, each nearer to that scene's still
#   from demo-capture (drawn offscreen at the same moment of the music) than
#   to any other scene's still, compared by hue (each scene has its own colour
#   key) over an 8x3 grid of the picture between the bars: twinkles, clouds
#   and a few frames of timing weigh little there, and so does a difference
#   in lightness (the stills come out lighter and greyer than the screen);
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
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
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

# Each screenshot shows its own scene: its nearest still (root mean square
# difference of the hue over an 8x3 grid of the rows between the bars) is
# that scene's. A screen stuck on one picture, or showing another scene than
# the one drawn, fails here.
capture="$(dirname "$demo")/demo-capture"
[ -x "$capture" ] || fail "no $capture to draw the stills"
"$capture" --stills "$shots/stills" --quiet >/dev/null 2>"$shots/capture.txt" ||
  fail "demo-capture could not draw the stills: $(head -c 300 "$shots/capture.txt")"
hue_grid() { convert "$1" -crop 640x220+0+130 +repage -colorspace HSL -channel R -separate -resize '8x3!' "$2"; }
mkdir -p "$shots/hue"
screens=() stills=()
for i in "${!scene_play_order[@]}"; do
  screen=$(printf '%s/%02d_scene%s.png' "$shots" "$i" "${scene_play_order[$i]}")
  still=$(printf '%s/stills/%02d_scene_%s.png' "$shots" "$((i + 1))" "${scene_play_order[$i]}")
  [ -f "$screen" ] && [ -f "$still" ] || fail "no screenshot or no still for scene ${scene_play_order[$i]}"
  screens+=("$shots/hue/screen_$i.png") stills+=("$shots/hue/still_$i.png")
  hue_grid "$screen" "${screens[$i]}" && hue_grid "$still" "${stills[$i]}" || fail "cannot measure the hue"
done
echo "screenshot  nearest still  difference to its own  to the nearest other"
for i in "${!screens[@]}"; do
  nearest="" best="" own="" other=""
  for j in "${!stills[@]}"; do
    d=$(compare -metric RMSE "${screens[$i]}" "${stills[$j]}" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    [ -n "$d" ] || fail "cannot compare the screenshot of scene ${scene_play_order[$i]} with a still"
    if [ "$j" = "$i" ]; then
      own=$d
    elif [ -z "$other" ] || [ "$(echo "$d < $other" | bc -l)" = 1 ]; then
      other=$d
    fi
    if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then nearest=$j best=$d; fi
  done
  printf '%10s  %13s  %21.4f  %20.4f\n' "scene ${scene_play_order[$i]}" "scene ${scene_play_order[$nearest]}" "$own" "$other"
  [ "$nearest" = "$i" ] || fail "the screenshot in scene ${scene_play_order[$i]} looks most like scene ${scene_play_order[$nearest]}"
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
