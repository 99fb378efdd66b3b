#!/usr/bin/env bash
# The real demo plays the timing module as music.it and ends by itself with
# status 1 when the music is heard at order 18, row 38: at the time libopenmpt
# gives for that row, counted from the start of the music, within half a
# second. Once as the machine comes (this one has no sound card: the silent
# output), once with SDL's dummy driver forced. It never prints anything.
# Uses the X server of $DISPLAY, or starts its own Xvfb when there is none.
# Usage: music_end.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")

work=$(mktemp -d)
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

. "$source_dir/scripts/lib/virtual_display.sh"
. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/music_end_time.sh"
start_virtual_display 130 160
xdpyinfo >/dev/null 2>&1 || fail "no X server"

mkdir -p "$work/run"
ln -s "$source_dir/data/imgz" "$work/run/imgz"
cp "$source_dir/tests/data/timing.it" "$work/run/music.it"

# The time of order 18, row 38 in the module, as libopenmpt plays it.
end_seconds=$(music_end_time "$work/run/music.it" "$work") || fail "no end time for the timing module"
echo "order 18, row 38 is at $end_seconds s in the timing module"

# Runs the demo to its end with the environment given as arguments.
run_to_end() {
  local label=$1 launched status ended elapsed since_start
  shift
  launched=${EPOCHREALTIME}
  (cd "$work/run" && exec env "$@" "$demo" >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
  wait_for_music_start "$demo_pid" || fail "$label: no audio and timer threads seen"
  wait "$demo_pid"
  status=$?
  ended=${EPOCHREALTIME}
  demo_pid=""
  elapsed=$(echo "$ended - $launched" | bc -l)
  since_start=$(echo "$ended - $music_started" | bc -l)
  printf '%s: status %s, %.3f s after launch; music started at %.3f s, end %.3f s after it (music end %s s)\n' \
    "$label" "$status" "$elapsed" "$(echo "$music_started - $launched" | bc -l)" "$since_start" "$end_seconds"
  [ "$status" = 1 ] || fail "$label: exit status $status, expected 1"
  [ "$(echo "d = $since_start - $end_seconds; d <= 0.5 && d >= -0.5" | bc -l)" = 1 ] ||
    fail "$label: ended $since_start s after the music started, expected $end_seconds s +- 0.5 s"
  [ -s "$work/stdout" ] && fail "$label: printed on stdout: $(head -c 300 "$work/stdout")"
  [ -s "$work/stderr" ] && fail "$label: printed on stderr: $(head -c 300 "$work/stderr")"
  return 0
}

run_to_end "as the machine comes" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-}"
run_to_end "dummy driver forced" SDL_AUDIODRIVER=dummy
echo "PASS: the timing module ends the demo with status 1 at its order 18, row 38, with or without a sound device"
