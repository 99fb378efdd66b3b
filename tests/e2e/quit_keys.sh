#!/usr/bin/env bash
# Quitting the real demo: Escape, Q and q end it within a second with status
# 1, right after its window appears and at random moments later; other keys
# (letters, space, arrows, F1) do nothing, with the music playing and with a
# music.it cut at 300 kB. It never prints anything.
# (A missing music.it, an empty or random one and one cut at 40 kB are
# bad_files.sh's cases; no data at all is other_directory.sh's.)
# Uses the X server of $DISPLAY, or starts its own Xvfb when there is none.
# Usage: quit_keys.sh <path to build/demo> <source dir>
# QUIT_RUNS: how many quits at random moments (default 30); QUIT_SEED: the
# seed of those moments and keys (default: from the clock; printed first, so
# a failing run can be repeated).
. "$2/scripts/lib/e2e_start.sh" "$@"
runs=${QUIT_RUNS:-30}
seed=${QUIT_SEED:-$((EPOCHSECONDS % 32768))}
RANDOM=$seed
echo "random moments and keys from seed $seed (QUIT_SEED=$seed repeats them)"

demo_pid=""
at_exit '[ -n "${demo_pid:-}" ] && kill "$demo_pid" 2>/dev/null'
at_exit '[ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null'

. "$source_dir/scripts/lib/virtual_display.sh"
start_virtual_display 130 160
xdpyinfo >/dev/null 2>&1 || fail "no X server"

# Working directories: the committed music, and the music cut short; each is
# the demo's data folder (DEMO_DATA), so none is ever filled in from elsewhere.
make_dir() { mkdir -p "$work/$1" && ln -s "$source_dir/data/imgz" "$work/$1/imgz"; }
make_dir music && cp "$source_dir/data/music.it" "$work/music/music.it"
make_dir cut && head -c 300000 "$source_dir/data/music.it" >"$work/cut/music.it"

# Starts the demo in directory $1 and waits for its window ($window).
launch() {
  local before
  before=" $(xdotool search --name '^Prism Weather$' 2>/dev/null | tr '\n' ' ') "
  (cd "$work/$1" && DEMO_DATA=$work/$1 exec "$demo" >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
  window=""
  for _ in $(seq 200); do
    for w in $(xdotool search --onlyvisible --name '^Prism Weather$' 2>/dev/null); do
      [[ "$before" == *" $w "* ]] || window=$w
    done
    [ -n "$window" ] && return 0
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      wait "$demo_pid"
      fail "the demo ended during start-up with status $? ($1) $(head -c 300 "$work/stderr")"
    fi
    sleep 0.05
  done
  fail "no window within 10 s ($1)"
}

microseconds() { echo "${EPOCHREALTIME/./}"; }

# Sends key $1 and expects the end with status 1 within a second of it.
quit_with() {
  local start waited status
  xdotool key --window "$window" "$1" 2>/dev/null
  start=$(microseconds)  # the key is on its way once xdotool returns
  while kill -0 "$demo_pid" 2>/dev/null; do
    waited=$(($(microseconds) - start))
    [ "$waited" -gt 1000000 ] && fail "still running 1 s after $1"
    sleep 0.005
  done
  waited=$(($(microseconds) - start))
  wait "$demo_pid"
  status=$?
  demo_pid=""
  [ "$status" = 1 ] || fail "exit status $status after $1, expected 1"
  [ "$waited" -le 1000000 ] || fail "ended $waited us after $1, more than a second"
  last_quit=$(printf '%d.%06d' $((waited / 1000000)) $((waited % 1000000)))
}

silent() {
  [ -s "$work/stdout" ] && fail "the demo printed on stdout ($1): $(head -c 300 "$work/stdout")"
  [ -s "$work/stderr" ] && fail "the demo printed on stderr ($1): $(head -c 300 "$work/stderr")"
  return 0
}

still_running() {
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended by itself ($1)"
}

# 1. Quit keys at random moments, from the first instant of the window on.
keys=(Escape q Q)
slowest=0
for run in $(seq "$runs"); do
  key=${keys[$((RANDOM % 3))]}
  delay_ms=$((RANDOM % 1500))
  [ "$run" -le 3 ] && delay_ms=0  # at once, while start-up finishes
  launch music
  sleep "$(echo "$delay_ms / 1000" | bc -l)"
  quit_with "$key"
  silent "run $run"
  echo "run $run: $key after ${delay_ms} ms, ended in $(printf '%.3f' "$last_quit") s with status 1"
  [ "$(echo "$last_quit > $slowest" | bc)" = 1 ] && slowest=$last_quit
done

# 2. Other keys do nothing, with the music and with a broken one.
for dir in music cut; do
  launch "$dir"
  sleep 0.5
  for key in a space Left Right Up Down F1; do
    xdotool key --window "$window" "$key" 2>/dev/null
    sleep 0.1
  done
  sleep 2
  still_running "$dir, after other keys"
  quit_with Escape
  silent "$dir"
  echo "$dir: other keys ignored, ran on, Escape ended it in $(printf '%.3f' "$last_quit") s"
done

echo "PASS: $runs quits with status 1 (slowest $(printf '%.3f' "$slowest") s); other keys ignored; a cut music runs on; nothing printed"
