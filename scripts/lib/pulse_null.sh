# Sourced by tests: a real sound server without a sound card. PulseAudio
# with a null sink named "out" (its monitor "out.monitor" records what it
# plays) and the native protocol, in a folder of its own.
#
# pulse_null_usable prints why PulseAudio cannot run here and fails, or
# prints nothing. start_pulse_null starts the daemon (not as a daemon:
# a child of the caller), exports XDG_RUNTIME_DIR and HOME pointing into its
# folder (SDL and the pa* tools then find it by themselves), waits until it
# answers and sets pulse_pid and pulse_dir; it fails when the server does not
# come up (see $pulse_dir/log). stop_pulse_null kills it and removes its
# folder.
pulse_pid="" pulse_dir=""

pulse_null_usable() {
  if [ "$(id -u)" -ne 0 ]; then echo "the sound server is started as root here (the tests run as root in CI)"; return 1; fi
  if ! command -v pulseaudio >/dev/null; then echo "pulseaudio is not installed"; return 1; fi
  if ! command -v parec >/dev/null || ! command -v pactl >/dev/null; then
    echo "pactl and parec are not installed (pulseaudio-utils)"
    return 1
  fi
  return 0
}

start_pulse_null() {
  pulse_dir=$(mktemp -d)
  mkdir -p "$pulse_dir/runtime" "$pulse_dir/home"
  chmod 700 "$pulse_dir/runtime"
  export XDG_RUNTIME_DIR="$pulse_dir/runtime" HOME="$pulse_dir/home"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    --load="module-null-sink sink_name=out" --load=module-native-protocol-unix >"$pulse_dir/log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pulse_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

stop_pulse_null() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null
    wait "$pulse_pid" 2>/dev/null
  fi
  [ -n "$pulse_dir" ] && rm -rf "$pulse_dir"
  pulse_pid="" pulse_dir=""
}
