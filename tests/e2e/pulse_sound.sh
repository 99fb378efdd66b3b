#!/usr/bin/env bash
# The demo through a real sound server: PulseAudio with a null sink (see
# scripts/lib/pulse_null.sh), which SDL picks by itself. The demo plays the
# timing module as music.it: its stream shows as a sink input, the sink's
# monitor records its music, and it ends by itself with status 1 at order 18,
# row 38 (the time libopenmpt gives from the music's start, not more than half
# a second early and not more than DEMO_PULSE_LATE seconds, default 5, late:
# see late_allowed), printing nothing. Then the same with the daemon killed in
# the middle of the music: SDL 2.26 then reports the device stopped and posts
# SDL_AUDIODEVICEREMOVED, but its audio thread keeps calling the demo's
# callback about 43 times a second, one 1024-frame buffer's time apart, into a
# buffer of its own, so the music's clock goes on (silently) and the demo
# still ends on time. Starting the sound server needs root here: not root,
# the test is skipped and says why.
# Usage: pulse_sound.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")

. "$source_dir/scripts/lib/pulse_null.sh"
if ! reason=$(pulse_null_usable); then
  echo "SKIPPED: $reason"
  exit 77
fi

work=$(mktemp -d)
end_demo_pid=""
cleanup() {
  [ -n "$end_demo_pid" ] && kill -KILL "$end_demo_pid" 2>/dev/null
  [ -n "${record_pid:-}" ] && kill "$record_pid" 2>/dev/null
  stop_pulse_null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

. "$source_dir/scripts/lib/virtual_display.sh"
. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"
start_virtual_display 220 239
xdpyinfo >/dev/null 2>&1 || fail "no X server"
prepare_end_table
echo "order 18, row 38 is at $music_end_seconds s in the timing module"

# The demo's clock follows the music as heard, and a fresh PulseAudio stream
# can take a while to start playing on a busy machine (about 2 s in trials
# here under a load of 15, when the null sink consumed its first buffers
# slowly), and the null sink itself can fall behind real time when the
# daemon gets too little of the processor (its monitor gave 6.4 s of sound
# in 8.1 s under that load), so the end may come that much later.
late_allowed=${DEMO_PULSE_LATE:-5}

# The largest sample magnitude in a raw s16le file.
peak() { od -An -td2 -v "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'; }

# Plays the demo to its end; with $1 = kill, kills the daemon at $2 s.
play() {
  local how=$1 kill_at=${2:-0} status since inputs loud
  start_pulse_null || fail "PulseAudio did not start: $(tail -n 5 "$pulse_dir/log")"
  (cd "$work/run" && exec "$demo" >"$work/stdout" 2>"$work/stderr") &
  end_demo_pid=$!
  wait_for_music_start "$end_demo_pid" || fail "$how: the demo ended during start-up"
  sleep 0.5
  inputs=$(pactl list short sink-inputs 2>/dev/null | wc -l)
  [ "$inputs" -ge 1 ] || fail "$how: no sink input: the demo does not play through PulseAudio"
  parec -d out.monitor --raw --format=s16le --rate=44100 --channels=1 "$work/heard.raw" &
  record_pid=$!
  sleep 2
  kill "$record_pid" && wait "$record_pid" 2>/dev/null
  record_pid=""
  loud=$(peak "$work/heard.raw")
  [ "$loud" -gt 100 ] || fail "$how: the sink's monitor heard only silence (peak $loud)"
  if [ "$how" = kill ]; then
    sleep "$(echo "$music_started + $kill_at - ${EPOCHREALTIME}" | bc -l)"
    kill -KILL "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null
    echo "$how: the daemon killed $(echo "${EPOCHREALTIME} - $music_started" | bc -l | cut -c1-6) s into the music"
  fi
  # A clock that stopped would never end the demo: give up after the latest
  # time allowed.
  wait_for_end "$(echo "$music_started + $music_end_seconds + $late_allowed - ${EPOCHREALTIME}" | bc -l)" \
    "${EPOCHREALTIME}" || fail "$how: still running $late_allowed s after the music's end"
  status=$end_status
  since=$(echo "${EPOCHREALTIME} - $music_started" | bc -l)
  stop_pulse_null
  printf '%s: %s sink input(s), monitor peak %s, status %s, ended %.3f s after the music started (end %s s)\n' \
    "$how" "$inputs" "$loud" "$status" "$since" "$music_end_seconds"
  [ "$status" = 1 ] || fail "$how: exit status $status, expected 1"
  [ "$(echo "d = $since - $music_end_seconds; d <= $late_allowed && d >= -0.5" | bc -l)" = 1 ] ||
    fail "$how: ended $since s after the music started, expected $music_end_seconds s (-0.5 s, +$late_allowed s)"
  [ -s "$work/stdout" ] && fail "$how: printed on stdout: $(head -c 300 "$work/stdout")"
  [ -s "$work/stderr" ] && fail "$how: printed on stderr: $(head -c 300 "$work/stderr")"
  return 0
}

play through
play kill "$(echo "$music_end_seconds / 2" | bc -l)"
echo "PASS: the demo plays through PulseAudio and ends on time, with the daemon alive and with it killed mid-run"
