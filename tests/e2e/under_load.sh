#!/usr/bin/env bash
# Picture and music in step on a busy machine: the real demo plays the timing
# module (28 s) as music.it while two busy loops keep both cores loaded; the
# scenes must still come as 1, 2, 3, 4, 7, 6, 5, 9, 8, 10, each first drawn
# within a second of its cut in the music (scripts/lib/scene_log.sh; a frame
# takes longer with the cores busy, and a scene lasts at least 2.5 s),
# and the demo must end by itself with status 1, printing nothing.
# Uses the X server of $DISPLAY, or starts its own Xvfb when there is none.
# Usage: under_load.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
. "$source_dir/scripts/lib/scene_log.sh"
probed_run_begin "$source_dir"
mkdir -p "$work/run"
ln -s "$source_dir/data/imgz" "$work/run/imgz"
cp "$source_dir/tests/data/timing.it" "$work/run/music.it"

busy=()
for _ in 1 2; do
  (while :; do :; done) &
  busy+=($!)
done
children+=("${busy[@]}")

cd "$work/run"
run_probed "$work" "$work/frames.log" "$demo" >"$work/stdout.txt" 2>"$work/stderr.txt" &
demo_pid=$!
children+=("$demo_pid")
for _ in $(seq 600); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end by itself within 60 s"
wait "$demo_pid"
status=$?
kill "${busy[@]}" 2>/dev/null
children=()

[ "$status" = 1 ] || fail "exit status $status, expected 1 $(head -c 2000 "$work/stderr.txt")"
[ -s "$work/stdout.txt" ] && fail "the demo printed on stdout"
[ -s "$work/stderr.txt" ] && fail "the demo printed on stderr: $(head -c 2000 "$work/stderr.txt")"
check_scene_times "$work/frames.log" "$work/run/music.it" "$work" 1.0 || fail "scenes out of order or time under load"
echo "PASS: ten scenes in order and on time with both cores busy"
