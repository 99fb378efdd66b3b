# Sourced by scripts/test: the "shuffled" stage. Runs each unit test program
# of build/tests whole, in one process, its tests in a shuffled order, so
# that a test that passes only after (or before) another, through state one
# leaves behind (OpenGL state, the audio layer's ring, globals), fails here.
# CTest runs every test in a process of its own and cannot see that.
# The programs that run the capture tool in every test (test_capture_*,
# test_gles_layer) are left out: their work is in other processes, and a
# second run of them would take many minutes. test_audio_sink is left out
# too: each of its tests plays through a different sound server, and SDL's
# output, once opened, stays open with its first driver for the whole
# process.
# The programs run as many at a time as there are processors, but those that
# measure real time (build/tests/real_time_tests.txt, as CTest runs them
# alone), which run one after another once the others are done. Each
# program's line comes in the order of the programs' names.
# One seed for every program, printed first and beside each failure:
#   build/tests/test_frame --gtest_shuffle --gtest_random_seed=SEED
# repeats a program's order. DEMO_SHUFFLE_SEED=N chooses the seed (1 to
# 99999); by default it comes from the clock.
#
# run_shuffled BUILD_DIR SOURCE_DIR   adds the stage's line to the tally (tally.sh)

# One program, shuffled: its verdict into $log.verdict (passed or failed).
shuffled_program() {
  local build=$1 source=$2 seed=$3 program=$4 log=$5
  if (cd "$build/tests" &&
    DEMO_SOURCE_DIR=$source timeout 900 "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1); then
    echo passed >"$log.verdict"
  else
    echo failed >"$log.verdict"
  fi
}

run_shuffled() {
  local build=$1 source=$2 seed=${DEMO_SHUFFLE_SEED:-$(($(date +%s%N) / 1000 % 99999 + 1))}
  local passed=0 failed=0 program name log jobs
  local -a side_by_side=() alone=() programs=()
  local real_time=" $(tr '\n' ' ' <"$build/tests/real_time_tests.txt" 2>/dev/null) "
  jobs=$(nproc)
  echo "shuffled: every unit test program whole, seed $seed"
  for program in "$build"/tests/test_*; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    name=$(basename "$program")
    case $name in test_capture_* | test_gles_layer | test_audio_sink) continue ;; esac
    programs+=("$program")
    rm -f "$build/tests/$name.shuffled.log.verdict"
    if [[ "$real_time" == *" $name "* ]]; then alone+=("$program"); else side_by_side+=("$program"); fi
  done
  # The caller's own background jobs (its X server) are none of these: only
  # the programs' pids are counted and waited for.
  local -a running=() still=()
  local pid
  for program in "${side_by_side[@]}"; do
    while [ ${#running[@]} -ge "$jobs" ]; do
      wait -n "${running[@]}"
      still=()
      for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && still+=("$pid"); done
      running=("${still[@]}")
    done
    shuffled_program "$build" "$source" "$seed" "$program" "$build/tests/$(basename "$program").shuffled.log" &
    running+=($!)
  done
  [ ${#running[@]} -eq 0 ] || wait "${running[@]}"
  for program in "${alone[@]}"; do
    shuffled_program "$build" "$source" "$seed" "$program" "$build/tests/$(basename "$program").shuffled.log"
  done
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    log=$build/tests/$name.shuffled.log
    if [ "$(cat "$log.verdict" 2>/dev/null)" = passed ]; then
      passed=$((passed + 1))
      echo "  $name: passed"
    else
      failed=$((failed + 1))
      echo "  $name: FAILED with seed $seed ($log):"
      grep -E '^\[  FAILED  \]' "$log" | sort -u | sed 's/^/    /'
    fi
    rm -f "$log.verdict"
  done
  local status=0
  [ "$failed" = 0 ] || status=1
  [ $((passed + failed)) -gt 0 ] || status=1
  tally_add shuffled "$status" "$passed" "$failed" 0 0 "programs, seed $seed"
}
