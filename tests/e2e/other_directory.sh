#!/usr/bin/env bash
# The real demo started from a directory that holds neither music.it nor
# imgz/ (here a new empty one), named as its data folder by DEMO_DATA (else
# it would find the repository's data/ by itself): it runs, drawing its cards untextured in
# silence (no image is ever bound), keeps drawing frames to the end, well past
# the length of the timing module (28 s) when DEMO_E2E_RUN_SECONDS asks for
# it, prints nothing, and ends with status 1 on Escape.
# Uses the X server of $DISPLAY, or starts its own Xvfb when there is none.
# Usage: other_directory.sh <path to build/demo> <source dir>
# DEMO_E2E_RUN_SECONDS: how long it runs before the key (default 10).
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
run_seconds=${DEMO_E2E_RUN_SECONDS:-10}
. "$source_dir/scripts/lib/scene_log.sh"
probed_run_begin "$source_dir"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
export DEMO_DATA=$work/elsewhere

run_probed "$work" "$work/frames.log" "$demo" >"$work/stdout.txt" 2>"$work/stderr.txt" &
demo_pid=$!
children+=("$demo_pid")
sleep "$run_seconds"
kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; fail "the demo ended by itself (status $?)"; }
# Still drawing: frames in the last two seconds.
recent=$(awk -v since="$(echo "$EPOCHREALTIME - 2" | bc -l)" '$1 >= since' "$work/frames.log" | wc -l)
[ "$recent" -gt 0 ] || fail "no frame drawn in the last 2 s of $run_seconds s"
quit_with_escape "$demo_pid" "$work/stdout.txt" "$work/stderr.txt"
# Untextured: no frame binds an image (the first frame's line holds the
# failed loads, texture 0 alone).
images=$(cut -d' ' -f2- "$work/frames.log" | tr ' ' '\n' | grep -vxE 'untextured|triangles' | sort -u)
[ -z "$images" ] || fail "images bound without imgz/: $(echo "$images" | tr '\n' ' ')"
echo "PASS: $(wc -l <"$work/frames.log") frames in $run_seconds s without data, then Escape"
