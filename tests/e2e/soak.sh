#!/usr/bin/env bash
# Soak: the whole demo played several times in a row under the X server of
# $DISPLAY (or an Xvfb of its own), its resident memory (VmRSS of /proc/PID/status) sampled every
# second. Each play must end by itself with status 1 at the end of the music
# (order 18, row 38: 142.8 s after the start, as in whole_demo.sh), which a
# stalled timeline would miss, and print nothing. Memory: within each scene
# after the first, from 4 s after its cut to its end, the demo draws the same
# scene over and over, so RSS must stay flat there (growth within
# DEMO_SOAK_SCENE_GROWTH_KB, default 2048); over the whole play, the largest
# sample of the last 30 s may exceed that of seconds 10-20 by at most
# DEMO_SOAK_GROWTH_KB (default 16384): each new scene's first frames make
# Mesa's llvmpipe build and keep code for new drawing states, steps of up to a
# few MB at cuts, which are not a leak.
# Samples go to <build>/soak/play<N>.rss ("second kB" lines).
# It takes about 2.5 minutes a play, so it runs only when DEMO_SOAK=1 (plays:
# DEMO_SOAK_PLAYS, default 3); otherwise it says so and does nothing.
# Usage: soak.sh <path to demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
if [ "${DEMO_SOAK:-}" != 1 ]; then
  echo "SKIPPED: the soak runs only with DEMO_SOAK=1"
  exit 77
fi
plays=${DEMO_SOAK_PLAYS:-3}
growth_limit=${DEMO_SOAK_GROWTH_KB:-16384}
scene_limit=${DEMO_SOAK_SCENE_GROWTH_KB:-2048}
cut_orders="0 2 4 6 8 10 12 14 16 17"  # where the ten scenes start
out="$(dirname "$demo")/soak"
rm -rf "$out" && mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }
# The X server of $DISPLAY, else an Xvfb of its own.
. "$source_dir/scripts/lib/virtual_display.sh"
start_virtual_display 130 160 || fail "no X server"
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
end_seconds=$(echo "18 * 7.68 + 38 * 0.12" | bc -l)

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

cd "$source_dir/data"
for play in $(seq "$plays"); do
  rss="$out/play$play.rss"
  start=$(date +%s.%N)
  "$demo" >"$out/play$play.out" 2>"$out/play$play.err" &
  pid=$!
  second=0
  while kill -0 "$pid" 2>/dev/null; do
    kb=$(rss_kb "$pid")
    [ -n "$kb" ] && echo "$second $kb" >>"$rss"
    second=$((second + 1))
    # Sample on whole seconds from the start.
    next=$(echo "$start + $second - $(date +%s.%N)" | bc -l)
    [ "$(echo "$next > 0" | bc)" = 1 ] && sleep "$next"
    [ "$second" -gt 400 ] && { kill -9 "$pid"; fail "play $play: still running after 400 s"; }
  done
  wait "$pid"
  status=$?
  elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)
  [ "$status" = 1 ] || fail "play $play: exit status $status, expected 1"
  # From the launch: start-up (textures, audio, first frames) comes on top.
  [ "$(echo "($elapsed - $end_seconds) < 5 && ($elapsed - $end_seconds) > -0.5" | bc)" = 1 ] ||
    fail "play $play: ended at $elapsed s, expected about $end_seconds s"
  [ -s "$out/play$play.out" ] && fail "play $play: the demo printed on stdout"
  [ -s "$out/play$play.err" ] && fail "play $play: the demo printed on stderr"
  settled=$(awk '$1 >= 10 && $1 <= 20 && $2 > m {m = $2} END {print m + 0}' "$rss")
  last=$(awk '{s[NR] = $1} END {print s[NR]}' "$rss")
  final=$(awk -v from=$((last - 30)) '$1 >= from && $2 > m {m = $2} END {print m + 0}' "$rss")
  peak=$(awk '$2 > m {m = $2} END {print m + 0}' "$rss")
  first=$(awk 'NR == 1 {print $2}' "$rss")
  printf 'play %d: ended at %.2f s (music end %.2f s), status %d; RSS kB: at 0 s %s, seconds 10-20 max %s, last 30 s max %s, peak %s\n' \
    "$play" "$elapsed" "$end_seconds" "$status" "$first" "$settled" "$final" "$peak"
  [ "$settled" -gt 0 ] || fail "play $play: no memory samples"
  [ $((final - settled)) -le "$growth_limit" ] ||
    fail "play $play: memory grew by $((final - settled)) kB after start-up"
  # Per scene: the cuts come at order starts, offset by the start-up delay
  # (the time by which the play overran the music's end).
  offset=$(echo "$elapsed - $end_seconds" | bc -l)
  scenes=$(awk -v cuts="$cut_orders 18.59375" -v offset="$offset" '
    {r[$1] = $2}
    END {
      n = split(cuts, c, " ")
      for (i = 2; i < n; i++) {
        a = int(c[i] * 7.68 + offset + 4); b = int(c[i + 1] * 7.68 + offset) - 1; m = 0
        for (s = a; s <= b; s++) if (r[s] > m) m = r[s]
        printf "%d:%d ", i, m - r[a]
      }
    }' "$rss")
  echo "  growth within scenes 2-10 (position:kB): $scenes"
  for entry in $scenes; do
    [ "${entry#*:}" -le "$scene_limit" ] || fail "play $play: memory grew by ${entry#*:} kB within scene position ${entry%%:*}"
  done
done
echo "PASS: $plays plays, each ended by itself on time with status 1, no memory growth"
