# Sourced by scripts/test, scripts/harden and scripts/check: one tally line per
# stage of a test run, kept in the file $DEMO_TALLY_FILE (tab-separated: stage,
# exit status, passed, failed, skipped, disabled, the line to print).
#
# tally_begin            makes the file when DEMO_TALLY_FILE is unset, and
#                        then returns 0 (the caller owns the tally); else 1
# tally_add STAGE STATUS PASSED FAILED SKIPPED DISABLED [NOTE]
# tally_ctest STAGE STATUS JUNIT...   counts CTest's JUnit files
# tally_expect STAGE...  names stages this run must report: one that never
#                        adds its line is printed as missing and fails
# tally_exit COMMAND STATUS   records how a command that adds stages ended;
#                        a status other than 0 fails the run even when every
#                        stage it added passed (a script that died early)
# tally_mark LABEL       records that work outside any stage (installing,
#                        building) ended now: printed as "LABEL: N s"
# tally_print            prints every stage's line, a line per missing stage
#                        and per failed command, then the overall line last;
#                        returns 1 when anything failed or no stage ran
#
# Wall time: every stage's line ends with the seconds from the end of the
# line before it (another stage's or a mark's, or the tally's start) to its
# own, so that a log shows where the time went; the overall line gives the
# seconds from the tally's start to its print. tally_now is the clock
# (seconds; a test may define its own after sourcing this file).
#
# A stage fails when it counted a failure or ended with a status other than 0
# (a build that failed, no test found, a tool that crashed). Expectations and
# commands are kept in the same file, marked "#expect" and "#exit" in the
# stage column, and so are the times, "#time" rows (the moment a stage or a
# mark ended, or the tally began) and "#mark" rows (a mark's line).
tally_now() { echo "$EPOCHSECONDS"; }

tally_begin() {
  [ -n "${DEMO_TALLY_FILE:-}" ] && return 1
  DEMO_TALLY_FILE=$(mktemp)
  export DEMO_TALLY_FILE
  printf '#time\t%s\n' "$(tally_now)" >>"$DEMO_TALLY_FILE"
  return 0
}

# Seconds since the last "#time" row (the tally's start when there is none,
# as when the file came from elsewhere), and a new "#time" row for now.
tally_lap() {
  local now last
  now=$(tally_now)
  last=$(awk -F'\t' '$1 == "#time" { t = $2 } END { print t }' "$DEMO_TALLY_FILE")
  printf '#time\t%s\n' "$now" >>"$DEMO_TALLY_FILE"
  echo $((now - ${last:-$now}))
}

tally_mark() {
  local seconds
  seconds=$(tally_lap)
  printf '#mark\t%s: %s s\n' "$1" "$seconds" >>"$DEMO_TALLY_FILE"
}

tally_add() {
  local stage=$1 status=$2 passed=$3 failed=$4 skipped=$5 disabled=$6 note=${7:-}
  local line="$stage: $passed passed, $failed failed, $skipped skipped, $disabled disabled" seconds
  [ -n "$note" ] && line+=" ($note)"
  [ "$status" != 0 ] && line+=" [exit status $status]"
  seconds=$(tally_lap)
  line+=" in $seconds s"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$stage" "$status" "$passed" "$failed" "$skipped" "$disabled" "$line" \
    >>"$DEMO_TALLY_FILE"
}

# CTest's JUnit output: status "run" passed, "fail" failed (timeouts and
# crashes included), "notrun" skipped, "disabled" disabled. A missing file
# counts nothing; the status then fails the stage.
tally_ctest() {
  local stage=$1 status=$2
  shift 2
  local passed=0 failed=0 skipped=0 disabled=0 file statuses
  for file in "$@"; do
    [ -f "$file" ] || continue
    statuses=$(grep -o '<testcase [^>]*status="[a-z]*"' "$file" | sed 's/.*status="\([a-z]*\)"/\1/')
    passed=$((passed + $(grep -cx run <<<"$statuses")))
    failed=$((failed + $(grep -cx fail <<<"$statuses")))
    skipped=$((skipped + $(grep -cx notrun <<<"$statuses")))
    disabled=$((disabled + $(grep -cx disabled <<<"$statuses")))
  done
  tally_add "$stage" "$status" "$passed" "$failed" "$skipped" "$disabled" "tests"
}

tally_expect() {
  local stage
  for stage in "$@"; do printf '#expect\t%s\n' "$stage" >>"$DEMO_TALLY_FILE"; done
}

tally_exit() {
  printf '#exit\t%s\t%s\n' "$1" "$2" >>"$DEMO_TALLY_FILE"
}

tally_print() {
  local stage status passed failed skipped disabled line first=""
  local all_passed=0 all_failed=0 all_skipped=0 all_disabled=0 stages=0 failing=()
  local -a expected=() commands=()
  local -A reported=()
  while IFS=$'\t' read -r stage status passed failed skipped disabled line; do
    case $stage in
      '#expect') expected+=("$status"); continue ;;
      '#exit') [ "$passed" != 0 ] && commands+=("$status"$'\t'"$passed"); continue ;;
      '#time') first=${first:-$status}; continue ;;
      '#mark') echo "$status"; continue ;;
    esac
    reported[$stage]=1
    echo "$line"
    stages=$((stages + 1))
    all_passed=$((all_passed + passed)) all_failed=$((all_failed + failed))
    all_skipped=$((all_skipped + skipped)) all_disabled=$((all_disabled + disabled))
    if [ "$status" != 0 ] || [ "$failed" != 0 ]; then failing+=("$stage"); fi
  done <"$DEMO_TALLY_FILE"
  for stage in "${expected[@]}"; do
    [ -n "${reported[$stage]:-}" ] && continue
    echo "$stage: missing, the stage never reported"
    failing+=("$stage")
  done
  local command
  for command in "${commands[@]}"; do
    echo "${command%%$'\t'*}: ended with exit status ${command#*$'\t'}"
    failing+=("${command%%$'\t'*}")
  done
  local now
  now=$(tally_now)
  local overall="overall: $all_passed passed, $all_failed failed, $all_skipped skipped, $all_disabled disabled"
  overall+=" in $((now - ${first:-$now})) s"
  if [ "$stages" = 0 ]; then
    echo "$overall; FAILED: no stage ran"
    return 1
  elif [ ${#failing[@]} -gt 0 ]; then
    echo "$overall; FAILED: ${failing[*]}"
    return 1
  fi
  echo "$overall; all $stages stages passed"
}
