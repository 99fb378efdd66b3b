#!/usr/bin/env bash
# The demo through a real sound server, one column per server as a desktop
# runs it: PulseAudio with a null sink (see scripts/lib/pulse_null.sh),
# PipeWire through its PulseAudio protocol (pipewire-pulse) and PipeWire
# through SDL's own PipeWire driver (both scripts/lib/pipewire_null.sh, with
# wireplumber; SDL_AUDIODRIVER names the driver). In each column the demo
# plays the ending module (tests/data/ending.it, 10.2 s) as music.it: its
# stream shows as a sink input, the sink's monitor records its music, and it
# ends by itself with status 1 at order 18, row 38 (the time libopenmpt gives
# from the music's start, not more than half a second early and not more than
# DEMO_PULSE_LATE seconds, default 5, late: see late_allowed), printing
# nothing. Then the same with the server killed in
# the middle of the music (PipeWire: pipewire and pipewire-pulse): SDL 2.26
# then reports the device stopped and posts SDL_AUDIODEVICEREMOVED, but its
# audio thread keeps calling the demo's callback about 43 times a second, one
# 1024-frame buffer's time apart, into a buffer of its own, so the music's
# clock goes on (silently) and the demo still ends on time. A column whose
# server cannot run here is skipped and says why (PulseAudio is started as
# root only); with none left the test is skipped.
# DEMO_SOUND_SERVERS="pipewire ..." runs only those columns.
# Usage: pulse_sound.sh <path to build/demo> <source dir>
. "$2/scripts/lib/e2e_start.sh" "$@"
. "$source_dir/scripts/lib/pulse_null.sh"
. "$source_dir/scripts/lib/pipewire_null.sh"
. "$source_dir/scripts/lib/sound_columns.sh"
choose_sound_columns pulseaudio pipewire-pulse pipewire

end_demo_pid=""
at_exit '[ -n "${end_demo_pid:-}" ] && kill -KILL "$end_demo_pid" 2>/dev/null'
at_exit '[ -n "${record_pid:-}" ] && kill "$record_pid" 2>/dev/null'
at_exit stop_pulse_null
at_exit stop_pipewire_null
at_exit '[ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null'

. "$source_dir/scripts/lib/virtual_display.sh"
. "$source_dir/scripts/lib/demo_threads.sh"
. "$source_dir/scripts/lib/end_table.sh"
start_virtual_display 220 239
xdpyinfo >/dev/null 2>&1 || fail "no X server"
prepare_end_table
echo "order 18, row 38 is at $music_end_seconds s in the ending module"

# The demo's clock follows the music as heard, and a fresh PulseAudio stream
# can take a while to start playing on a busy machine (about 2 s in trials
# here under a load of 15, when the null sink consumed its first buffers
# slowly), and the null sink itself can fall behind real time when the
# daemon gets too little of the processor (its monitor gave 6.4 s of sound
# in 8.1 s under that load), so the end may come that much later.
late_allowed=${DEMO_PULSE_LATE:-5}

# The largest sample magnitude in a raw s16le file.
peak() { od -An -td2 -v "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'; }

# The sound server of column $1: start, kill (at once, as a crash would),
# stop; and the SDL driver the demo is to use.
server_start() {
  case $1 in
    pulseaudio) start_pulse_null || fail "PulseAudio did not start: $(tail -n 5 "$pulse_dir/log")" ;;
    *) start_pipewire_null || fail "PipeWire did not start: $(tail -n 5 "$pipewire_dir"/*.log)" ;;
  esac
}
server_kill() {
  case $1 in
    pulseaudio) kill -KILL "$pulse_pid" && wait "$pulse_pid" 2>/dev/null ;;
    *)
      local pid
      for pid in $pipewire_server_pids; do kill -KILL "$pid"; done
      for pid in $pipewire_server_pids; do wait "$pid" 2>/dev/null; done
      ;;
  esac
}
server_stop() { stop_pulse_null; stop_pipewire_null; }
sdl_driver() { [ "$1" = pipewire ] && echo pipewire || echo pulseaudio; }

# Plays the demo to its end through column $1's server; with $2 = kill,
# kills the server at $3 s.
play() {
  local column=$1 how=$2 kill_at=${3:-0} status since inputs loud
  server_start "$column"
  (cd "$work/run" && SDL_AUDIODRIVER=$(sdl_driver "$column") exec "$demo" >"$work/stdout" 2>"$work/stderr") &
  end_demo_pid=$!
  wait_for_music_start "$end_demo_pid" || fail "$column/$how: the demo ended during start-up"
  sleep 0.5
  inputs=$(pactl list short sink-inputs 2>/dev/null | wc -l)
  [ "$inputs" -ge 1 ] || fail "$column/$how: no sink input: the demo does not play through the server"
  # In small fragments: with the server's default latency parec writes 64 KiB
  # at a time (0.74 s), and what it holds when killed is lost.
  parec -d out.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$work/heard.raw" &
  record_pid=$!
  sleep 2
  kill "$record_pid" && wait "$record_pid" 2>/dev/null
  record_pid=""
  loud=$(peak "$work/heard.raw")
  [ "$loud" -gt 100 ] || fail "$column/$how: the sink's monitor heard only silence (peak $loud)"
  if [ "$how" = kill ]; then
    sleep "$(echo "$music_started + $kill_at - ${EPOCHREALTIME}" | bc -l)"
    server_kill "$column"
    echo "$column/$how: the server killed $(echo "${EPOCHREALTIME} - $music_started" | bc -l | cut -c1-6) s into the music"
  fi
  # A clock that stopped would never end the demo: give up after the latest
  # time allowed.
  wait_for_end "$(echo "$music_started + $music_end_seconds + $late_allowed - ${EPOCHREALTIME}" | bc -l)" \
    "${EPOCHREALTIME}" || fail "$column/$how: still running $late_allowed s after the music's end"
  status=$end_status
  since=$(echo "${EPOCHREALTIME} - $music_started" | bc -l)
  server_stop
  printf '%s/%s: %s sink input(s), monitor peak %s, status %s, ended %.3f s after the music started (end %s s)\n' \
    "$column" "$how" "$inputs" "$loud" "$status" "$since" "$music_end_seconds"
  [ "$status" = 1 ] || fail "$column/$how: exit status $status, expected 1"
  [ "$(echo "d = $since - $music_end_seconds; d <= $late_allowed && d >= -0.5" | bc -l)" = 1 ] ||
    fail "$column/$how: ended $since s after the music started, expected $music_end_seconds s (-0.5 s, +$late_allowed s)"
  [ -s "$work/stdout" ] && fail "$column/$how: printed on stdout: $(head -c 300 "$work/stdout")"
  [ -s "$work/stderr" ] && fail "$column/$how: printed on stderr: $(head -c 300 "$work/stderr")"
  return 0
}

for column in "${columns[@]}"; do
  play "$column" through
  play "$column" kill "$(echo "$music_end_seconds / 2" | bc -l)"
done
echo "PASS: the demo plays through ${columns[*]} and ends on time, with the server alive and with it killed mid-run"
