# Sourced by scripts/test and the end-to-end scripts: when DISPLAY is unset,
# start_virtual_display FIRST LAST starts a 640x480 Xvfb on the first free
# display number in FIRST..LAST (no reset when its last client leaves, so a
# demo started right after another one ends finds it), exports DISPLAY and
# sets xvfb_pid for the caller to kill. With DISPLAY set it does nothing.
xvfb_pid=""
start_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    return 0
  done
}
