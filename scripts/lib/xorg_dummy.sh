# Sourced by end-to-end scripts: a real X server (Xorg with the dummy video
# driver) without a screen or input devices, offering 800x600 (the mode it
# starts in) and 640x480 at 60 Hz, as a desktop would. With xorg_dummy_wide=1
# set before it starts, it starts instead at 3840x1080, the size of two
# 1920x1080 monitors side by side (still offering 640x480); the caller then
# divides the screen into monitors with `xrandr --setmonitor`.
#
# start_xorg_dummy FIRST LAST starts it on the first free display number in
# FIRST..LAST, with its config, log and lock-free settings in a temporary
# folder, and waits until it answers (trying the next number when another
# server took this one first); it sets xorg_display (":N"), xorg_pid
# and xorg_dir, and returns 1 when it could not start (see $xorg_dir/log).
# Xorg needs root; the caller checks that first (xorg_dummy_usable says why
# not). stop_xorg_dummy kills it and removes its folder. Needs
# scripts/lib/virtual_display.sh sourced too (display_taken_by).
xorg_display="" xorg_pid="" xorg_dir=""
xorg_dummy_wide=${xorg_dummy_wide:-0}

# Prints nothing and succeeds when Xorg with the dummy driver can run here;
# otherwise prints the reason and fails.
xorg_dummy_usable() {
  if [ "$(id -u)" -ne 0 ]; then echo "Xorg needs root to start"; return 1; fi
  if ! command -v Xorg >/dev/null; then echo "Xorg is not installed (xserver-xorg-core)"; return 1; fi
  if ! ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1; then
    echo "the dummy video driver is not installed (xserver-xorg-video-dummy)"
    return 1
  fi
  return 0
}

write_xorg_dummy_config() {
  local first="800x600" virtual="800 600"
  [ "$xorg_dummy_wide" = 1 ] && first="3840x1080" virtual="3840 1080"
  cat >"$1" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
  Modeline "3840x1080" 130.00 3840 3880 3920 4000 1080 1081 1084 1085 +hsync +vsync
  Modeline "640x480" 25.20 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "$first" "640x480"
    Virtual $virtual
  EndSubSection
EndSection
CONF
}

start_xorg_dummy() {
  local n
  xorg_dir=$(mktemp -d)
  mkdir -p "$xorg_dir/conf.d"
  write_xorg_dummy_config "$xorg_dir/xorg.conf"
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xorg ":$n" -config "$xorg_dir/xorg.conf" -configdir "$xorg_dir/conf.d" -logfile "$xorg_dir/log" \
      -noreset -nolisten tcp >/dev/null 2>&1 &
    xorg_pid=$!
    xorg_display=":$n"
    for _ in $(seq 100); do
      # Ours only when the number's lock names it: a script beside this one
      # may have taken the number first (display_taken_by).
      if DISPLAY=$xorg_display xdpyinfo >/dev/null 2>&1; then
        display_taken_by "$n" "$xorg_pid" && return 0
        break
      fi
      kill -0 "$xorg_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xorg_pid" 2>/dev/null
    wait "$xorg_pid" 2>/dev/null
  done
  xorg_pid="" xorg_display=""
  return 1
}

stop_xorg_dummy() {
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null
    wait "$xorg_pid" 2>/dev/null
  fi
  [ -n "$xorg_dir" ] && rm -rf "$xorg_dir"
  xorg_pid="" xorg_display="" xorg_dir=""
}
