# Sourced by tests: PipeWire, as Debian 12's desktop runs it, without a sound
# card: a D-Bus session bus of its own (wireplumber needs one), pipewire,
# wireplumber (which links streams to the default sink) and pipewire-pulse
# (the PulseAudio protocol), all in a folder of their own, with a null sink
# named "out" (its monitor "out.monitor" records what it plays), the default
# sink. The same interface as scripts/lib/pulse_null.sh.
#
# pipewire_null_usable prints why it cannot run here and fails, or prints
# nothing. start_pipewire_null starts the four (children of the caller),
# exports XDG_RUNTIME_DIR, HOME and DBUS_SESSION_BUS_ADDRESS pointing into its
# folder (SDL, pactl and parec then find the server by themselves), loads the
# null sink, waits until it is the default one and sets pipewire_dir and
# pipewire_server_pids (pipewire and pipewire-pulse: the sound server a
# client talks to, what a test kills to take the server away); it fails when
# the server does not come up (see $pipewire_dir/*.log). stop_pipewire_null
# kills every one of them and removes the folder.
pipewire_dir="" pipewire_server_pids="" pipewire_all_pids=""

pipewire_null_usable() {
  local program
  for program in pipewire wireplumber pipewire-pulse dbus-daemon pactl parec; do
    command -v "$program" >/dev/null || { echo "$program is not installed"; return 1; }
  done
  return 0
}

start_pipewire_null() {
  local pipewire_pid pulse_pid
  pipewire_dir=$(mktemp -d)
  mkdir -p "$pipewire_dir/runtime" "$pipewire_dir/home"
  chmod 700 "$pipewire_dir/runtime"
  export XDG_RUNTIME_DIR="$pipewire_dir/runtime" HOME="$pipewire_dir/home"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$pipewire_dir/runtime/bus"
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$pipewire_dir/dbus.log" 2>&1 &
  pipewire_all_pids=$!
  for _ in $(seq 50); do [ -S "$pipewire_dir/runtime/bus" ] && break; sleep 0.1; done
  pipewire >"$pipewire_dir/pipewire.log" 2>&1 &
  pipewire_pid=$!
  for _ in $(seq 50); do [ -S "$pipewire_dir/runtime/pipewire-0" ] && break; sleep 0.1; done
  wireplumber >"$pipewire_dir/wireplumber.log" 2>&1 &
  pipewire_all_pids="$pipewire_all_pids $! $pipewire_pid"
  pipewire-pulse >"$pipewire_dir/pipewire-pulse.log" 2>&1 &
  pulse_pid=$!
  pipewire_all_pids="$pipewire_all_pids $pulse_pid"
  pipewire_server_pids="$pipewire_pid $pulse_pid"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl load-module module-null-sink sink_name=out >/dev/null 2>&1 || return 1
  for _ in $(seq 100); do
    [ "$(pactl get-default-sink 2>/dev/null)" = out ] && return 0
    sleep 0.1
  done
  return 1
}

stop_pipewire_null() {
  local pid
  for pid in $pipewire_all_pids; do kill "$pid" 2>/dev/null; done
  for pid in $pipewire_all_pids; do wait "$pid" 2>/dev/null; done
  [ -n "$pipewire_dir" ] && rm -rf "$pipewire_dir"
  pipewire_dir="" pipewire_server_pids="" pipewire_all_pids=""
}
