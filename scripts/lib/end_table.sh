# Sourced by the end-to-end scripts of the demo's ends: each way the demo can
# end, tried on the X server of $DISPLAY. The caller sets demo, source_dir and
# work, defines restart_server (starts its X server again after the row that
# kills it and exports DISPLAY) and kill_server (kills the server and returns
# once it is gone), then calls
# run_end_table LABEL ROW...
#
# Rows: escape (the quit key), music (the ending module, tests/data/ending.it,
# reaches order 18, row 38 after 10.2 s; the other rows play the demo's own
# music), music_dummy (the same with SDL's
# dummy audio driver forced), wm_close
# (the window manager's close message), destroy (the window destroyed), sigint, sigterm, sighup, xkill (the X server killed), nodisplay
# (no X server to open), stuck (SIGTERM while the main thread is stuck in a
# frame, through the test hook DEMO_TEST_STALL_SECONDS: the thread that takes
# the signal ends the process after the bound, 1 s, or 5 s if the main loop
# never ran, and must put the screen's mode back itself). Each row starts the
# demo, waits until its music plays, does the deed (failing when the demo
# ended before it) and expects, within a second of it (the music rows: within
# half a second either side of the time libopenmpt gives for order 18, row 38,
# counted from the music's start), the status of the row (1; 128 + the
# signal for signals), nothing printed, and (where the server
# lives on) the screen's mode as it was before the demo started, as RandR and
# the XFree86 video mode extension report it. Prints one line per row.
# Optional: demo_env (an array of VAR=value for the demo; with DEMO_VERBOSE=1
# among them the destroy and xkill rows may print the cause of the end, and
# every row its presentation path and X errors it went on after),
# mode_while_running
# (the x_probe mode line expected while the demo runs), and two functions the
# caller may define: check_while_running LABEL/ROW WINDOW (called while the
# demo runs, before the deed) and check_server_after LABEL/ROW (called after
# the end where the server lives on); each fails the test itself.
# DEMO_END_LIMIT (seconds, default 1) loosens the time limit on a machine
# busy with other work.
demo_env=()
mode_while_running=""
end_limit=${DEMO_END_LIMIT:-1}
end_demo_pid=""

# Builds the X probe once, into $work, prepares the demo's working directories
# $work/run (the ending module as music.it, for the music rows) and
# $work/run_long (the demo's own music, 143 s, for the others: on a busy
# machine a row's checks may outlast the ending module) and sets
# music_end_seconds.
prepare_end_table() {
  cc -O1 -o "$work/x_probe" "$source_dir/tests/e2e/x_probe.c" -lX11 -lXrandr -lXxf86vm ||
    fail "cannot build x_probe"
  mkdir -p "$work/run" "$work/run_long"
  ln -sfn "$source_dir/data/imgz" "$work/run/imgz"
  cp "$source_dir/tests/data/ending.it" "$work/run/music.it"
  ln -sfn "$source_dir/data/imgz" "$work/run_long/imgz"
  cp "$source_dir/data/music.it" "$work/run_long/music.it"
  . "$source_dir/scripts/lib/music_end_time.sh"
  music_end_seconds=$(music_end_time "$work/run/music.it" "$work") || fail "no end time for the ending module"
}

# The demo's window once it is visible (empty if none).
demo_window() { xdotool search --onlyvisible --name '^Prism Weather$' 2>/dev/null | head -n 1; }

# Waits for the end of $end_demo_pid for up to $1 seconds; sets end_status and
# end_after (seconds from $2, an EPOCHREALTIME, to the end).
wait_for_end() {
  local limit=$1 from=$2 now
  while kill -0 "$end_demo_pid" 2>/dev/null; do
    now=${EPOCHREALTIME}
    [ "$(echo "$now - $from > $limit" | bc -l)" = 1 ] && break
    sleep 0.005
  done
  now=${EPOCHREALTIME}
  if kill -0 "$end_demo_pid" 2>/dev/null; then
    kill -KILL "$end_demo_pid" 2>/dev/null
    wait "$end_demo_pid" 2>/dev/null
    end_demo_pid=""
    return 1
  fi
  wait "$end_demo_pid"
  end_status=$?
  end_after=$(echo "$now - $from" | bc -l)
  end_demo_pid=""
  return 0
}

# One row: run_end ROW on server LABEL.
run_end() {
  local label=$1 row=$2 expected=1 mode_before mode_after mode_during window="" deed_at limit=$end_limit server_lives=1
  case $row in
    sigint) expected=130 ;;
    sigterm | stuck) expected=143 ;;
    sighup) expected=129 ;;
    xkill | nodisplay) server_lives=0 ;;
  esac
  mode_before=$("$work/x_probe" mode) || fail "$label: no X server before $row"
  local display_for_demo=$DISPLAY
  [ "$row" = nodisplay ] && display_for_demo=":$unused_display"
  local row_env=() launched=${EPOCHREALTIME}
  [ "$row" = music_dummy ] && row_env=(SDL_AUDIODRIVER=dummy)
  [ "$row" = stuck ] && row_env=(DEMO_TEST_STALL_SECONDS=3)
  local run_dir=$work/run_long
  [ "$row" = music ] || [ "$row" = music_dummy ] && run_dir=$work/run
  (cd "$run_dir" && DISPLAY=$display_for_demo exec env "${demo_env[@]}" "${row_env[@]}" "$demo" \
    >"$work/stdout" 2>"$work/stderr") &
  end_demo_pid=$!
  if [ "$row" != nodisplay ]; then
    wait_for_music_start "$end_demo_pid" ||
      fail "$label/$row: the demo ended during start-up: $(head -c 300 "$work/stderr")"
    for _ in $(seq 100); do
      window=$(demo_window)
      [ -n "$window" ] && break
      sleep 0.05
    done
    [ -n "$window" ] || fail "$label/$row: no visible window"
    sleep 0.3  # the main loop runs: frames are being drawn
    if [ -n "${mode_while_running:-}" ]; then
      mode_during=$("$work/x_probe" mode)
      [ "$mode_during" = "$mode_while_running" ] ||
        fail "$label/$row: screen mode '$mode_during' while the demo runs, expected '$mode_while_running'"
    fi
    declare -F check_while_running >/dev/null && check_while_running "$label/$row" "$window"
  fi
  # An end before the deed is no end of this row: on a busy machine the checks
  # above can outlast the ending module, whose own end then comes first.
  if [ "$row" != nodisplay ] && [ "$row" != music ] && [ "$row" != music_dummy ] &&
    ! kill -0 "$end_demo_pid" 2>/dev/null; then
    wait "$end_demo_pid"
    fail "$label/$row: the demo ended (status $?) before the deed, $(printf '%.1f' \
      "$(echo "${EPOCHREALTIME} - $music_started" | bc -l)") s after its music started (the music ends after" \
      "$(printf '%.1f' "$music_end_seconds") s); on stderr: $(head -c 300 "$work/stderr")"
  fi
  deed_at=${EPOCHREALTIME}
  case $row in
    escape) xdotool key --window "$window" Escape 2>/dev/null ;;
    music | music_dummy)
      # From the start of the music to order 18, row 38, and half a second more.
      deed_at=$(echo "$music_started + $music_end_seconds" | bc -l)
      limit=$(echo "$deed_at - ${EPOCHREALTIME} + 0.5" | bc -l)
      ;;
    wm_close) "$work/x_probe" close "$window" ;;
    destroy) xdotool windowclose "$window" 2>/dev/null ;;
    sigint) kill -INT "$end_demo_pid" ;;
    sigterm) kill -TERM "$end_demo_pid" ;;
    stuck)
      # Half a second into the stall (3 s after start-up; the launch is a
      # little before that), then the signal: nothing answers it for 1 s (5 s
      # when a slow start-up let the stall come before the main loop's first
      # turn).
      sleep "$(echo "$launched + 3.5 - ${EPOCHREALTIME}" | bc -l | sed 's/^-.*/0/')"
      deed_at=${EPOCHREALTIME}
      limit=$(echo "$end_limit + 5" | bc -l)
      kill -TERM "$end_demo_pid"
      ;;
    sighup) kill -HUP "$end_demo_pid" ;;
    xkill)
      kill_server  # returns once the server is gone
      deed_at=${EPOCHREALTIME}
      ;;
    nodisplay) ;;
  esac
  if [ "$row" = music ] || [ "$row" = music_dummy ]; then
    wait_for_end "$limit" "${EPOCHREALTIME}" || fail "$label/$row: still running 0.5 s after the music's end"
    end_after=$(echo "${EPOCHREALTIME} - $deed_at" | bc -l)
    [ "$(echo "$end_after >= -0.5" | bc -l)" = 1 ] || fail "$label/$row: ended $end_after s before the music's end"
  else
    wait_for_end "$limit" "$deed_at" || fail "$label/$row: still running $end_limit s after the deed"
    [ "$(echo "$end_after <= $limit" | bc -l)" = 1 ] || fail "$label/$row: ended $end_after s after the deed"
    # Stuck, the main thread cannot answer: the end comes after the bound.
    [ "$row" != stuck ] || [ "$(echo "$end_after >= 1" | bc -l)" = 1 ] ||
      fail "$label/$row: ended $end_after s after the signal, before the bound: the main thread was not stuck"
  fi
  [ "$end_status" = "$expected" ] || fail "$label/$row: status $end_status, expected $expected"
  [ -s "$work/stdout" ] && fail "$label/$row: printed on stdout: $(head -c 300 "$work/stdout")"
  # With DEMO_VERBOSE=1 the demo names the cause of an end nobody asked for:
  # taking its window or its server away ends it through X errors, which it
  # then prints (shown here); it also names its presentation path (shown once
  # per label) and any X error of an optional request it went on after (shown;
  # the row's own checks judge what followed). Anything else, or with no
  # DEMO_VERBOSE=1 anything at all, fails the row.
  local told="" rest="$work/stderr" path
  if [[ " ${demo_env[*]} " == *" DEMO_VERBOSE=1 "* ]]; then
    path=$(grep -m 1 '^prism-weather: presenting: ' "$work/stderr")
    if [ -n "$path" ] && [ "$label" != "${end_path_label:-}" ]; then
      echo "$label: ${path#prism-weather: }"
      end_path_label=$label
    fi
    told=$(grep '^prism-weather: X error .*: ' "$work/stderr" | grep -v ': ending$' | cut -c1-160)
    rest="$work/stderr.rest"
    grep -v -e '^prism-weather: presenting: ' -e '^prism-weather: X error .*: ' "$work/stderr" >"$rest"
    grep '^prism-weather: X error .*: ending$' "$work/stderr" >>"$rest"
    if [ "$row" = destroy ] || [ "$row" = xkill ]; then
      told=$(printf '%s\n%s' "$told" "$(head -n 1 "$rest" | cut -c1-120)")
      rest=/dev/null
    fi
  fi
  [ -s "$rest" ] && fail "$label/$row: printed on stderr: $(head -c 300 "$rest")"
  if [ "$server_lives" = 1 ]; then
    mode_after=$("$work/x_probe" mode) || fail "$label/$row: the X server is gone after the demo"
    [ "$mode_after" = "$mode_before" ] || fail "$label/$row: screen mode '$mode_after' after the demo, '$mode_before' before"
    declare -F check_server_after >/dev/null && check_server_after "$label/$row"
  else
    mode_after="(server gone)"
  fi
  printf '%s %-9s status %3s  ended %6.3f s after the deed  mode before: %s  after: %s\n' \
    "$label" "$row" "$end_status" "$end_after" "$mode_before" "$mode_after"
  local line
  while IFS= read -r line; do [ -z "$line" ] || echo "  it said: $line"; done <<<"$told"
  [ "$row" = xkill ] && restart_server
  return 0
}

# Sets unused_display to a number in FIRST..LAST with no X server behind it.
pick_unused_display() {
  for unused_display in $(seq "$2" -1 "$1"); do
    [ -e "/tmp/.X11-unix/X$unused_display" ] || [ -e "/tmp/.X$unused_display-lock" ] || return 0
  done
}

run_end_table() {
  local label=$1 row
  shift
  for row in "$@"; do run_end "$label" "$row"; done
}
