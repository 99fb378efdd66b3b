# Sourced by the sound-server tests, after pulse_null.sh and pipewire_null.sh.
# choose_sound_columns DEFAULT...: sets the array `columns` to the columns of
# DEMO_SOUND_SERVERS (else the defaults) whose server can run here, saying
# "SKIPPED column: reason" for each other one; exits 77 (CTest's skip) when
# none can run. Columns: pulseaudio, pipewire-pulse, pipewire.
choose_sound_columns() {
  local column reason
  columns=()
  for column in ${DEMO_SOUND_SERVERS:-$*}; do
    case $column in
      pulseaudio) reason=$(pulse_null_usable) ;;
      pipewire-pulse | pipewire) reason=$(pipewire_null_usable) ;;
      *) reason="no such sound server column" ;;
    esac
    if [ -n "$reason" ]; then echo "SKIPPED $column: $reason"; else columns+=("$column"); fi
  done
  if [ ${#columns[@]} -eq 0 ]; then
    echo "SKIPPED: no sound server can run here"
    exit 77
  fi
}
