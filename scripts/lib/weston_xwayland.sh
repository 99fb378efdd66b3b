# Sourced by end-to-end scripts: a Wayland compositor without a screen
# (weston's headless backend, one 1280x720 output) running XWayland, as a
# Wayland desktop runs X programs.
#
# weston_usable prints why it cannot run here and fails, or prints nothing.
# start_weston starts weston in a runtime folder of its own, reads from its
# log the X display its XWayland listens on, connects once (weston starts
# XWayland on the first connection) and sets weston_display (":N"),
# weston_pid, weston_dir and xwayland_pid; it fails when either does not come
# up (see $weston_dir/log). stop_weston kills weston (XWayland goes with it)
# and removes its folder.
weston_display="" weston_pid="" weston_dir="" xwayland_pid=""

weston_usable() {
  if ! command -v weston >/dev/null; then echo "weston is not installed"; return 1; fi
  if ! command -v Xwayland >/dev/null; then echo "Xwayland is not installed (xwayland)"; return 1; fi
  return 0
}

# The XWayland process weston runs now (empty if none).
current_xwayland() {
  local stat pid comm state parent
  for stat in /proc/[0-9]*/stat; do
    { read -r pid comm state parent _ <"$stat"; } 2>/dev/null || continue
    [ "$comm" = "(Xwayland)" ] && [ "$parent" = "$weston_pid" ] && echo "$pid" && return 0
  done
  return 0
}

start_weston() {
  weston_dir=$(mktemp -d)
  mkdir -p "$weston_dir/runtime"
  chmod 700 "$weston_dir/runtime"
  XDG_RUNTIME_DIR="$weston_dir/runtime" weston --backend=headless-backend.so --xwayland --socket=wayland-demo \
    --width=1280 --height=720 --idle-time=0 >"$weston_dir/log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    weston_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$weston_dir/log" | head -n 1)
    [ -n "$weston_display" ] && break
    kill -0 "$weston_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -n "$weston_display" ] || return 1
  for _ in $(seq 100); do
    if DISPLAY=$weston_display xdpyinfo >/dev/null 2>&1; then
      xwayland_pid=$(current_xwayland)
      [ -n "$xwayland_pid" ] && return 0
    fi
    kill -0 "$weston_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

stop_weston() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
  [ -n "$weston_dir" ] && rm -rf "$weston_dir"
  weston_display="" weston_pid="" weston_dir="" xwayland_pid=""
}
