#!/usr/bin/env bash
# The real demo with broken inputs, under the X server of $DISPLAY: a broken
# music.it (empty, cut short, random bytes, a PNG renamed, missing) and broken
# images in imgz/ (cut short, another format, a header with huge sides, a
# directory in place of a file, all of them broken at once), and the intact
# data as the control. Each time the demo must start, keep running for a few
# seconds, print nothing, and end with status 1 on the Escape key.
# Each case runs in a temporary working directory holding a copy of data/,
# named by DEMO_DATA too (so that a missing file is never found elsewhere).
# The cases run in lanes, side by side, each lane on an X server of its own
# (the first on $DISPLAY when it is set, the others on Xvfb servers started
# here) so that every Escape reaches its own demo; a lane runs its cases one
# after another.
# Usage: bad_files.sh <path to demo> <source dir>
# DEMO_E2E_RUN_SECONDS: how long each case runs before the key (default 3).
# DEMO_BAD_FILES_LANES: how many lanes (default 3).
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
run_seconds=${DEMO_E2E_RUN_SECONDS:-3}
fail() { echo "FAIL: $*"; exit 1; }

lanes=${DEMO_BAD_FILES_LANES:-3}
scratch=$(mktemp -d)
lane_servers=()
cleanup() {
  local pid
  for pid in "${lane_servers[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A PNG (signature, IHDR with its right checksum, a little image data, IEND)
# whose header claims sides of 2^31-1 x 2^31-1 pixels, 8-bit RGB.
huge_png() {
  printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x02\x00\x00\x00\x9b\xab\x9c\x31'
  printf '\x00\x00\x00\x0cIDAT\x78\x9c\x63\x60\xa0\x0c\x00\x00\x00\x40\x00\x01\xb7\x34\x7c\xef'
  printf '\x00\x00\x00\x00IEND\xae\x42\x60\x82'
}

# Breakers: each gets the working directory and makes one thing wrong.
music_empty()     { : > "$1/music.it"; }
music_truncated() { head -c 40000 "$source_dir/data/music.it" > "$1/music.it"; }
music_random()    { head -c 200000 /dev/urandom > "$1/music.it"; }
music_is_png()    { cp "$source_dir/data/imgz/cloud1.png" "$1/music.it"; }
music_missing()   { rm "$1/music.it"; }
image_truncated() { head -c 300 "$source_dir/data/imgz/cloud1.png" > "$1/imgz/cloud1.png"; }
image_other_format() { cp "$source_dir/data/music.it" "$1/imgz/title.png"; }
image_huge()      { huge_png > "$1/imgz/greet1.png"; }
image_directory() { rm "$1/imgz/blob.png" && mkdir "$1/imgz/blob.png"; }
images_all_broken() {
  for f in "$1"/imgz/*.png; do head -c 100 "$f" > "$f.cut" && mv "$f.cut" "$f"; done
  music_random "$1"
}
intact()          { :; }

cases=(intact music_empty music_truncated music_random music_is_png music_missing
       image_truncated image_other_format image_huge image_directory images_all_broken)

# One case on the X server of $DISPLAY; fails the lane (its subshell).
run_case() {
  local name=$1 work="$scratch/$1" pid status
  cp -r "$source_dir/data" "$work"
  "$name" "$work" || fail "$name: could not break the files"
  (cd "$work" && DEMO_DATA=$work exec "$demo" >"$scratch/$name.out" 2>"$scratch/$name.err") &
  pid=$!
  sleep "$run_seconds"
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "$name: the demo ended by itself (status $?) $(head -c 2000 "$scratch/$name.err")"; }
  for _ in $(seq 20); do
    xdotool key Escape
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "$name: the demo did not end on Escape"
  fi
  wait "$pid"
  status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, expected 1 $(head -c 2000 "$scratch/$name.err")"
  [ -s "$scratch/$name.out" ] && fail "$name: the demo printed on stdout: $(head -c 500 "$scratch/$name.out")"
  [ -s "$scratch/$name.err" ] && fail "$name: the demo printed on stderr: $(head -c 2000 "$scratch/$name.err")"
  echo "ok: $name"
}

# The lanes' X servers, started one after another (two started at once could
# take the same display number).
. "$source_dir/scripts/lib/virtual_display.sh"
lane_displays=()
[ -n "${DISPLAY:-}" ] && lane_displays=("$DISPLAY")
shared=${DISPLAY:-}
while [ ${#lane_displays[@]} -lt "$lanes" ]; do
  unset DISPLAY
  start_virtual_display 170 199 || fail "no X server for a lane"
  lane_displays+=("$DISPLAY")
  lane_servers+=("$xvfb_pid")
done
[ -n "$shared" ] && export DISPLAY=$shared

lane_pids=()
for lane in "${!lane_displays[@]}"; do
  (
    export DISPLAY=${lane_displays[$lane]}
    for ((at = lane; at < ${#cases[@]}; at += lanes)); do run_case "${cases[$at]}"; done
  ) >"$scratch/lane$lane.log" 2>&1 &
  lane_pids+=($!)
done
failed=0
for lane in "${!lane_pids[@]}"; do
  wait "${lane_pids[$lane]}" || failed=1
  cat "$scratch/lane$lane.log"
done
[ "$failed" = 0 ] || exit 1
echo "PASS: ${#cases[@]} cases, each started, ran ${run_seconds} s and ended with status 1 on Escape"
