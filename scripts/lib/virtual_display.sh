# Sourced by scripts/test and the end-to-end scripts: when DISPLAY is unset,
# start_virtual_display FIRST LAST [WxH] starts a 640x480 (or WxH) Xvfb on the first free
# display number in FIRST..LAST (no reset when its last client leaves, so a
# demo started right after another one ends finds it), waits until it answers,
# exports DISPLAY and sets xvfb_pid for the caller to kill. A server that dies
# or does not answer within 10 s is stopped and the next number is tried; when
# none comes up it says so on stderr, leaves DISPLAY unset and returns 1.
# With DISPLAY set it does nothing.
xvfb_pid=""
start_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${3:-640x480}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  echo "start_virtual_display: no X server came up on displays :$1 to :$2" >&2
  return 1
}
