#!/usr/bin/env bash
# The whole demo with the committed data, under the X server of $DISPLAY: a
# screenshot inside each of the ten scenes in their music order (kept in
# <build>/e2e_shots/ to look at), all different, and the end by itself with
# status 1 when the music reaches order 18, row 38.
# Usage: whole_demo.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
shots="$(dirname "$demo")/e2e_shots"
rm -rf "$shots" && mkdir -p "$shots"
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"

# The music: speed 6 at tempo 125, 64-row orders of 7.68 s. Each cut is at row
# 0 of its order; the veil after a cut is gone 3.6 s later.
order_seconds=7.68
cuts=(0 2 4 6 8 10 12 14 16 17)      # the order where each scene starts
scenes=(1 2 3 4 7 6 5 9 8 10)        # the scene that starts there
end_seconds=$(echo "18 * $order_seconds + 38 * 0.12" | bc -l)

cd "$source_dir/data"
start=$(date +%s.%N)
"$demo" >"$shots/stdout.txt" 2>"$shots/stderr.txt" &
pid=$!

for i in "${!cuts[@]}"; do
  at=$(echo "${cuts[$i]} * $order_seconds + 5" | bc -l)
  now=$(echo "$(date +%s.%N) - $start" | bc -l)
  wait_for=$(echo "$at - $now" | bc -l)
  [ "$(echo "$wait_for > 0" | bc)" = 1 ] && sleep "$wait_for"
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before scene ${scenes[$i]}"
  import -window root "$shots/$(printf '%02d' $i)_scene${scenes[$i]}.png" || fail "no screenshot"
done

wait "$pid"
status=$?
elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)
echo "ended with status $status after $elapsed s (music end at $end_seconds s)"
[ "$status" = 1 ] || fail "exit status $status, expected 1"
[ "$(echo "($elapsed - $end_seconds) < 1.5 && ($elapsed - $end_seconds) > -0.5" | bc)" = 1 ] ||
  fail "ended at $elapsed s, expected about $end_seconds s"
[ -s "$shots/stdout.txt" ] && fail "the demo printed on stdout"
[ -s "$shots/stderr.txt" ] && fail "the demo printed on stderr"

# Ten different pictures, none of them blank between the letterbox bars.
n=$(md5sum "$shots"/*_scene*.png | awk '{print $1}' | sort -u | wc -l)
[ "$n" = 10 ] || fail "only $n different screenshots"
for shot in "$shots"/*_scene*.png; do
  mean=$(convert "$shot" -crop 640x280+0+100 -colorspace Gray -format '%[fx:mean]' info:)
  [ "$(echo "$mean > 0.05" | bc -l)" = 1 ] || fail "$(basename "$shot") is dark (mean $mean)"
done
echo "PASS: ten scenes in order, end by itself with status 1"
