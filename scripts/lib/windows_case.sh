# Sourced by scripts/lib/windows_test.sh: what every case of the Windows tests
# does, in one function, the cases giving only what differs.
#
# run_case NAME DESCRIPTION PROGRAM MUSIC LIMIT ACT JUDGE [VAR=VALUE...]
#   places  PROGRAM (an .exe) with data/imgz and MUSIC (as music.it) in a
#           folder of its own, $work/NAME or $work/$case_folder; a PROGRAM
#           ending in .zip is unpacked there instead (MUSIC "-" keeps the
#           zip's music)
#   starts  it under Wine ("${case_launcher[@]}", default wine) from $work,
#           not its own folder, with the VAR=VALUE environment and the
#           arguments "${case_args[@]}", its output to $out/NAME.out and
#           $out/NAME.err; sets demo_pid
#   waits   when ACT is a function, up to 60 s for the demo's window (the X
#           window named by the pattern case_window, default the demo's
#           title; a Wine virtual desktop's own window holds the demo's), then
#           calls ACT with the window's id (ACT acts: a key, a screenshot, a
#           wait; it may add to `why`); ACT "-" wants no window; then up to
#           LIMIT s for the end, sets `status` ("running" if it did not end)
#           and stops Wine
#   judges  the status must be case_status (default 1; "any" takes any), the
#           program must print nothing unless case_prints=1, then JUDGE (a
#           function, or "-") adds what else it finds to `why`; prints the
#           verdict with DESCRIPTION
# case_folder, case_launcher, case_args, case_status, case_prints and
# case_window go back to their defaults after each case. Needs: work, out,
# root, verdict, Wine's environment (WINEPREFIX and the rest) exported.

case_defaults() {
  case_folder="" case_status=1 case_prints=0 case_window='^Prism Weather$'
  case_launcher=(wine)
  case_args=()
}
case_defaults

# A folder with the program and its data: $1 folder, $2 program, $3 music.
place() {
  mkdir -p "$1"
  if [[ $2 == *.zip ]]; then
    (cd "$1" && unzip -q "$2" && shopt -s dotglob && mv ./*/* . 2>/dev/null)
  else
    cp "$2" "$1/"
    cp -r "$root/data/imgz" "$1/imgz"
  fi
  [ "$3" = - ] || cp "$3" "$1/music.it"
}

# Runs $1 (a program path) from $work in the background, its output to
# $out/$2.out and $out/$2.err; sets demo_pid.
start_demo() {
  local program=$1 name=$2
  shift 2
  (cd "$work" && exec env "$@" "${case_launcher[@]}" "$program" "${case_args[@]}" \
    >"$out/$name.out" 2>"$out/$name.err") &
  demo_pid=$!
}

# Waits up to $1 s for $demo_pid to end; sets status to its exit status,
# "running" if it did not end.
wait_end() {
  local limit=$1 i
  status=running
  for ((i = 0; i < limit * 10; ++i)); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      wait "$demo_pid"
      status=$?
      demo_pid=""
      return
    fi
    sleep 0.1
  done
}

# Waits up to 60 s for a window whose name matches the pattern $1; prints its id.
wait_window() {
  local i id name=$1
  for ((i = 0; i < 600; ++i)); do
    id=$(xdotool search --name "$name" 2>/dev/null | head -1)
    [ -n "$id" ] && echo "$id" && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

printed() {  # what the run $1 printed, empty when nothing
  cat "$out/$1.out" "$out/$1.err"
}

stop_demo() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  demo_pid=""
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

run_case() {
  local name=$1 description=$2 program=$3 music=$4 limit=$5 act=$6 judge=$7
  shift 7
  local folder=$work/${case_folder:-$name} window
  why=""
  place "$folder" "$program" "$music"
  if [[ $program == *.zip ]]; then
    program=$folder/prism-weather.exe
  else
    program=$folder/$(basename "$program")
  fi
  start_demo "$program" "$name" "$@"
  if [ "$act" != - ]; then
    if window=$(wait_window "$case_window"); then
      "$act" "$window"
    else
      why="no window came"
    fi
  fi
  wait_end "$limit"
  stop_demo
  if [ "$case_status" != any ] && [ "$status" != "$case_status" ]; then
    why+="${why:+; }ended with status $status, not $case_status"
  fi
  if [ "$case_prints" != 1 ] && [ -n "$(printed "$name")" ]; then
    why+="${why:+; }printed: $(printed "$name" | head -3)"
  fi
  [ "$judge" = - ] || "$judge" "$name"
  case_defaults
  verdict "$name: $description" "$why"
}
