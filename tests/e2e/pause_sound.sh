#!/usr/bin/env bash
# The demo stopped and continued while it plays through a real sound server
# (SIGSTOP, then SIGCONT: what Ctrl-Z and fg, a debugger or a stalled machine
# do to it), one column per server: PulseAudio with a null sink
# (scripts/lib/pulse_null.sh, SDL's pulseaudio driver) and PipeWire
# (scripts/lib/pipewire_null.sh, SDL's own pipewire driver). The music is the
# ending module (tests/data/ending.it as music.it: order 18, row 38, where
# the demo ends, 10.2 s from the start; a blip every 0.32 s until 8 s).
# Each play stops the demo 3 s into the music for a number of seconds (or,
# written server:N, the sound server for N seconds while the demo runs: the
# output then stops calling, is taken as lost after 2 s and keeps the music's
# clock in real time, silently, until the server calls again), then:
#   - the sink's monitor hears the music before the stop and after it (RMS of
#     2 s recorded by parec from 0.5 s on, at least -60 dBFS; silence is
#     -inf), that is, the sound goes on after a pause or a stall;
#   - the timer thread is idle after the continue (by its clock ticks in
#     /proc/PID/task/TID/stat over those 2.5 s: under a tenth of them);
#   - the demo ends by itself with status 1, printing nothing, at the music's
#     end plus the stop (a server's stall adds nothing), within a second
#     early (the old fault: a stop skipped, the end at the music's end
#     without it) and within DEMO_STOP_LATE seconds (default 3) late. A busy
#     machine makes the end late even without a stop, as the null sink falls
#     behind real time (+0.9 to +3.5 s seen at a load of 20 with no stop), so
#     the late side is looser; the early side is what catches a lost pause.
# Which thread runs first after the continue varies from run to run, so the
# short stop is played several times, the long one (as long as 333 rows of
# the demo's own music, more than its position ring keeps) once per column.
# Time: about 16 s a short play and 53 s a long one, 115 s a column (under
# five minutes for both at a load of 20 on two cores).
# DEMO_SOUND_SERVERS="pipewire ..." runs only those columns; DEMO_STOPS
# (default "3 3 3 40 server:3") the stops played in each. A column whose
# server cannot run here is skipped and says why; with none left the test is
# skipped.
# Usage: pause_sound.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")

. "$source_dir/scripts/lib/pulse_null.sh"
. "$source_dir/scripts/lib/pipewire_null.sh"
. "$source_dir/scripts/lib/sound_columns.sh"
choose_sound_columns pulseaudio pipewire

work=$(mktemp -d)
end_demo_pid="" record_pid="" xvfb_pid=""
cleanup() {
  [ -n "$end_demo_pid" ] && kill -CONT "$end_demo_pid" 2>/dev/null && kill -KILL "$end_demo_pid" 2>/dev/null
  [ -n "$record_pid" ] && kill "$record_pid" 2>/dev/null
  stop_pulse_null
  stop_pipewire_null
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
stop_at=3
late_allowed=${DEMO_STOP_LATE:-3}
echo "order 18, row 38 is at $music_end_seconds s in the ending module; each stop comes $stop_at s into the music"

# Seconds from now to the moment $1 (an EPOCHREALTIME), 0 if past.
until_moment() { echo "$1 - ${EPOCHREALTIME}" | bc -l | sed 's/^-.*/0/'; }

# The RMS level of a raw mono s16le file in dBFS ("-inf" for digital silence,
# "none" when nothing was recorded).
rms_db() {
  od -An -td2 -v "$1" | awk '{ for (i = 1; i <= NF; i++) { s += $i * $i; n++ } }
    END {
      if (n == 0) print "none"
      else if (s == 0) print "-inf"
      else printf "%.1f\n", 10 * log(s / n / 32768 / 32768) / log(10)
    }'
}
loud_enough() { [ "$1" != none ] && [ "$1" != -inf ] && [ "$(echo "$1 >= -60" | bc -l)" = 1 ]; }

# The clock ticks (user and system) thread $2 of process $1 has used; empty
# once it has ended.
thread_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$2/stat" 2>/dev/null; }

# Records the sink's monitor from the moment $1 for $2 seconds into $3.
record_from() {
  sleep "$(until_moment "$1")"
  # Small fragments: with the server's default latency parec writes 64 KiB at
  # a time, and what it holds when stopped is lost.
  parec -d out.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$3" &
  record_pid=$!
  sleep "$2"
  kill "$record_pid" && wait "$record_pid" 2>/dev/null
  record_pid=""
}

server_start() {
  case $1 in
    pulseaudio) start_pulse_null || fail "PulseAudio did not start: $(tail -n 5 "$pulse_dir/log")" ;;
    *) start_pipewire_null || fail "PipeWire did not start: $(tail -n 5 "$pipewire_dir"/*.log)" ;;
  esac
}

# The processes of column $1's sound server (what a stall stops).
server_pids() { [ "$1" = pulseaudio ] && echo "$pulse_pid" || echo "$pipewire_server_pids"; }

# One play through column $1's server with a stop $2: N seconds of the demo,
# or server:N seconds of the sound server.
play() {
  local column=$1 stop=${2#server:} stopped_pids before after stopped continued paused delay
  local ticks_from ticks_to busy tick_span idle_limit end_offset status verdict=""
  local label="$column/stop $stop s"
  if [ "$stop" = "$2" ]; then
    delay=$stop
  else
    label="$column/server stalled $stop s"
    delay=0
  fi
  (cd "$work/run" && SDL_AUDIODRIVER=$column exec "$demo" >"$work/stdout" 2>"$work/stderr") &
  end_demo_pid=$!
  wait_for_music_start "$end_demo_pid" || fail "$label: the demo ended during start-up"
  stopped_pids=$end_demo_pid
  [ "$delay" = 0 ] && stopped_pids=$(server_pids "$column")
  record_from "$(echo "$music_started + 0.5" | bc -l)" 2 "$work/before.raw"
  before=$(rms_db "$work/before.raw")

  sleep "$(until_moment "$(echo "$music_started + $stop_at" | bc -l)")"
  # shellcheck disable=SC2086 # one or two process ids
  kill -STOP $stopped_pids
  stopped=${EPOCHREALTIME}
  sleep "$stop"
  continued=${EPOCHREALTIME}
  # shellcheck disable=SC2086
  kill -CONT $stopped_pids
  paused=0
  [ "$delay" = 0 ] || paused=$(echo "$continued - $stopped" | bc -l)

  ticks_from=$(thread_ticks "$end_demo_pid" "$timer_tid")
  record_from "$(echo "$continued + 0.5" | bc -l)" 2 "$work/after.raw"
  ticks_to=$(thread_ticks "$end_demo_pid" "$timer_tid")
  busy="(ended)"
  [ -n "$ticks_from" ] && [ -n "$ticks_to" ] && busy=$((ticks_to - ticks_from))
  tick_span=$(echo "(${EPOCHREALTIME} - $continued) * $(getconf CLK_TCK)" | bc -l)
  idle_limit=$(echo "$tick_span / 10" | bc)
  after=$(rms_db "$work/after.raw")

  # Due at the music's end plus the stop; a clock that stopped or spins would
  # never end the demo: it is killed once it is later than allowed.
  if wait_for_end "$(echo "$music_end_seconds + $paused + $late_allowed" | bc -l)" "$music_started"; then
    status=$end_status
    end_offset=$(printf '%.3f' "$(echo "$end_after - $music_end_seconds - $paused" | bc -l)")
  else
    status="(killed)" end_offset=none
  fi
  printf '%s: stopped %.3f s at %.2f s; level before %s dBFS, after %s dBFS; ' \
    "$label" "$(echo "$continued - $stopped" | bc -l)" "$(echo "$stopped - $music_started" | bc -l)" "$before" "$after"
  printf 'timer thread %s of %.0f ticks after the continue; status %s, end %s s from the end plus the stop\n' \
    "$busy" "$tick_span" "$status" "$end_offset"

  loud_enough "$before" || verdict="no music heard before the stop ($before dBFS)"
  [ -z "$verdict" ] && ! loud_enough "$after" && verdict="no music heard after the stop ($after dBFS)"
  [ -z "$verdict" ] && [ "$busy" != "(ended)" ] && [ "$busy" -gt "$idle_limit" ] &&
    verdict="the timer thread used $busy of $tick_span clock ticks after the continue"
  [ -z "$verdict" ] && [ "$end_offset" = none ] &&
    verdict="still running $late_allowed s after the music's end plus the stop"
  [ -z "$verdict" ] && [ "$(echo "d = $end_offset; d <= $late_allowed && d >= -1" | bc -l)" != 1 ] &&
    verdict="ended $end_offset s from the music's end plus the stop, expected -1 s to +$late_allowed s"
  [ -z "$verdict" ] && [ "$status" != 1 ] && verdict="exit status $status, expected 1"
  [ -z "$verdict" ] && [ -s "$work/stdout" ] && verdict="printed on stdout: $(head -c 300 "$work/stdout")"
  [ -z "$verdict" ] && [ -s "$work/stderr" ] && verdict="printed on stderr: $(head -c 300 "$work/stderr")"
  [ -z "$verdict" ] || fail "$label: $verdict"
  return 0
}

for column in "${columns[@]}"; do
  server_start "$column"
  for stop in ${DEMO_STOPS:-3 3 3 40 server:3}; do play "$column" "$stop"; done
  stop_pulse_null
  stop_pipewire_null
done
echo "PASS: through ${columns[*]}, stopped (${DEMO_STOPS:-3 3 3 40 server:3} s), the demo goes on with its music" \
  "and ends that much later"
