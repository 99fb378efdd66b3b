#!/usr/bin/env bash
# What the real demo says of its data with DEMO_VERBOSE=1, and what it plays
# without music. Each case has a data folder of its own, named by DEMO_DATA:
# - music.it missing, imgz/ intact: exactly one data line on stderr, naming
#   the folder and the missing music.it; the demo runs past the music's first cut
#   (15.4 s) drawing the title and nothing else, then ends on Escape with
#   status 1;
# - nothing at all: one line naming both music.it and imgz/ missing;
# - music.it a folder and two images gone: one line naming music.it
#   unreadable and 2 of 25 images;
# - the intact data: no data line.
# Every case but the first runs a few seconds, then ends on Escape with
# status 1; none prints on stdout.
# Uses the X server of $DISPLAY, or starts its own Xvfb when there is none.
# Usage: verbose_data.sh <path to build/demo> <source dir>
# DEMO_E2E_RUN_SECONDS: how long the music-less title runs (default 20).
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
run_seconds=${DEMO_E2E_RUN_SECONDS:-20}
. "$source_dir/scripts/lib/scene_log.sh"
probed_run_begin "$source_dir"
export DEMO_VERBOSE=1
music_note="so the title plays, silent, until a quit key"
images_note="so cards are drawn without their image"

# Runs the demo on data folder $1 for $2 seconds, logging frames to $1.frames,
# then ends it with Escape and expects status 1 and nothing on stdout.
run_case() {
  local folder=$1 status
  run_probed "$work" "$folder.frames" "$demo" --window >"$folder.out" 2>"$folder.err" &
  demo_pid=$!
  children+=("$demo_pid")
  sleep "$2"
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "$folder: ended by itself (status $?)"; }
  for _ in $(seq 20); do
    xdotool key Escape
    for _ in $(seq 10); do kill -0 "$demo_pid" 2>/dev/null || break 2; sleep 0.1; done
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "$folder: did not end on Escape"
  wait "$demo_pid"
  status=$?
  children=()
  [ "$status" = 1 ] || fail "$folder: exit status $status, expected 1"
  [ -s "$folder.out" ] && fail "$folder: printed on stdout: $(head -c 300 "$folder.out")"
  return 0
}

# Expects the data lines on stderr of folder $1 to be exactly the line $2
# ("" for none). DEMO_VERBOSE's other lines (the presentation path) are left
# out.
said() {
  local expected=$2
  [ -n "$expected" ] && expected="$expected"$'\n'
  [ "$(grep '^prism-weather: data from ' "$1.err"; echo x)" = "${expected}x" ] ||
    fail "$1: stderr was [$(head -c 600 "$1.err")], expected the data line [$2]"
  echo "$(basename "$1"): ${2:-(no data line)}"
}

# Music missing, images intact: the title, and only the title, past the cut.
folder=$work/no_music
mkdir -p "$folder" && cp -r "$source_dir/data/imgz" "$folder/"
export DEMO_DATA=$folder
run_case "$folder" "$run_seconds"
said "$folder" "prism-weather: data from $folder: music.it missing, $music_note"
runs=$(scene_runs "$folder.frames")
[ "$(echo "$runs" | awk '{print $1}' | sort -u)" = 1 ] || fail "no music: scenes other than the title: $runs"
span=$(awk 'NR == 1 {first = $1} {last = $1} END {printf "%.1f", last - first}' "$folder.frames")
[ "$(echo "$span >= 16" | bc)" = 1 ] || fail "no music: frames drawn over $span s only, not past the first cut"
echo "no music: only scene 1, $(echo "$runs" | awk '{print $3}') frames over $span s"

folder=$work/nothing
mkdir -p "$folder"
export DEMO_DATA=$folder
run_case "$folder" 3
said "$folder" "prism-weather: data from $folder: music.it missing, $music_note; imgz/ missing, $images_note"

folder=$work/broken
mkdir -p "$folder/music.it" && cp -r "$source_dir/data/imgz" "$folder/" && rm "$folder/imgz/cloud1.png" "$folder/imgz/japan.png"
export DEMO_DATA=$folder
run_case "$folder" 3
said "$folder" \
  "prism-weather: data from $folder: music.it unreadable (Is a directory), $music_note; 2 of 25 images of imgz/ unreadable, $images_note"

folder=$work/intact
mkdir -p "$folder" && cp -r "$source_dir/data/music.it" "$source_dir/data/imgz" "$folder/"
export DEMO_DATA=$folder
run_case "$folder" 3
said "$folder" ""

echo "PASS: one line for each broken data folder, none for intact data; without music the title played for $run_seconds s"
