#!/usr/bin/env bash
# The real demo's command line:
# 1. --help with DISPLAY unset: status 0, the usage on stdout, nothing on
#    stderr; --version: "prism-weather 1.0.0".
# 2. Refused lines (an unknown option, an operand, --monitor without a name,
#    a value for --window, a bad option beside --help): status 2 within 5 s,
#    the complaint and the usage on stderr, nothing on stdout, and no
#    connection to the X server at all (its audit log, which shows the
#    connection of an xdpyinfo made right after as the control).
# 3. --window and --monitor NAME on a 2560x960 screen made of two RandR
#    monitors side by side, "left" and "right", neither primary: a 640x480
#    window in the middle of the monitor named (the first without a name),
#    a window covering it without --window, the option winning over
#    DEMO_MONITOR, and the same place as the environment alone gives; each
#    ends on Escape with status 1.
# The script starts its own Xvfb (it needs its audit log), on the first free
# display of DEMO_CLI_DISPLAYS (default "240 259").
# Usage: command_line.sh <path to build/demo> <source dir>
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
read -r first_display last_display <<<"${DEMO_CLI_DISPLAYS:-240 259}"
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
server_pid="" demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# 1. Help and version, no display needed.
env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --help >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "--help: status $status, expected 0 $(head -c 300 "$work/err")"
[ -s "$work/err" ] && fail "--help printed on stderr: $(head -c 300 "$work/err")"
head -1 "$work/out" | grep -q '^Usage: demo \[--window\] \[--monitor NAME\]$' ||
  fail "--help: no usage line: $(head -c 300 "$work/out")"
for named in --window --monitor --version DEMO_DATA DEMO_WINDOW DEMO_MONITOR DEMO_VERBOSE VIEWING_GAMMA \
  "This run reads: $source_dir/data"; do
  grep -qF -- "$named" "$work/out" || fail "--help does not name $named"
done
echo "--help without DISPLAY: status 0, $(wc -l <"$work/out") lines on stdout, nothing on stderr"
usage_lines=$(wc -l <"$work/out")

env -u DISPLAY "$demo" --version >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "--version: status $status"
[ "$(cat "$work/out")" = "prism-weather 1.0.0" ] || fail "--version printed '$(head -c 100 "$work/out")'"
[ -s "$work/err" ] && fail "--version printed on stderr"
echo "--version: $(cat "$work/out"), status 0"

# The X server of the rest, with its audit log.
. "$source_dir/scripts/lib/virtual_display.sh"
for n in $(seq "$first_display" "$last_display"); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 2560x960x24 -nolisten tcp -noreset -audit 4 >"$work/audit" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  # Ours only when the number's lock names it: a script beside this one may
  # have taken the number first (display_taken_by).
  if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && display_taken_by "$n" "$server_pid"; then
    export DISPLAY=":$n"
    break
  fi
  kill "$server_pid" 2>/dev/null
  server_pid=""
done
[ -n "$server_pid" ] || fail "no Xvfb came up on :$first_display to :$last_display"
connections() { grep -c 'connected from' "$work/audit"; }

# 2. Refused lines: nothing opened.
before=$(connections)
refused=("--bogus" "-h" "music.it" "--monitor" "--window=1" "--help --bogus" "--window --monitor right extra")
for line in "${refused[@]}"; do
  read -ra arguments <<<"$line"
  start=$EPOCHREALTIME
  timeout 5 "$demo" "${arguments[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "'$line': status $status, expected 2"
  [ -s "$work/out" ] && fail "'$line' printed on stdout: $(head -c 300 "$work/out")"
  head -1 "$work/err" | grep -q '^prism-weather: ' || fail "'$line': no complaint first: $(head -c 300 "$work/err")"
  sed -n 2p "$work/err" | grep -q '^Usage: demo ' || fail "'$line': no usage after the complaint"
  [ "$(wc -l <"$work/err")" = $((usage_lines + 1)) ] || fail "'$line': not the whole usage on stderr"
  echo "'$line': status 2 in $(echo "$EPOCHREALTIME - $start" | bc) s: $(head -1 "$work/err")"
done
after=$(connections)
[ "$after" = "$before" ] || fail "the refused lines made $((after - before)) connections to the X server"
xdpyinfo >/dev/null 2>&1
sleep 0.2
control=$(connections)
[ "$control" -gt "$after" ] || fail "the audit log does not show connections (control: xdpyinfo)"
echo "X server connections during the refused lines: $((after - before)) (an xdpyinfo after them: $((control - after)))"

# 3. --window and --monitor on two monitors side by side.
xrandr --setmonitor left 1280/338x960/254+0+0 none || fail "xrandr --setmonitor left"
xrandr --setmonitor right 1280/338x960/254+1280+0 none || fail "xrandr --setmonitor right"

# Runs the demo with environment assignments $1 and arguments $2, expects
# its window's geometry to be $3, then ends it with Escape (status 1).
window_at() {
  local window="" geometry status
  (export DEMO_DATA="$source_dir/data" $1 && exec "$demo" $2 >"$work/out" 2>"$work/err") &
  demo_pid=$!
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Prism Weather$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "[$1 $2] ended during start-up $(head -c 300 "$work/err")"
    sleep 0.05
  done
  [ -n "$window" ] || fail "[$1 $2] no window within 10 s"
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
  xdotool key --window "$window" Escape 2>/dev/null
  for _ in $(seq 50); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$demo_pid"
  status=$?
  demo_pid=""
  [ "$status" = 1 ] || fail "[$1 $2] status $status after Escape, expected 1"
  [ "$geometry" = "$3" ] || fail "[$1 $2] window at $geometry, expected $3"
  echo "[$1 $2]: window $geometry, Escape: status 1"
}
window_at "" "--window" 640x480+320+240                                  # none is primary: the first
window_at "DEMO_MONITOR=right" "--window" 640x480+1600+240               # the environment alone
window_at "" "--window --monitor right" 640x480+1600+240
window_at "DEMO_MONITOR=right" "--window --monitor=left" 640x480+320+240 # the option wins
window_at "DEMO_WINDOW=1" "--monitor 1" 640x480+1600+240                 # a monitor by its number
window_at "" "--monitor right" 1280x960+1280+0                           # full screen on it
echo "PASS: --help and --version without a display; ${#refused[@]} refused lines with status 2 and no X connection; --window and --monitor place the window"
