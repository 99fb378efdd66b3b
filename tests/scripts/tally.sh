#!/usr/bin/env bash
# The test command's tally (scripts/lib/tally.sh): a run passes only when
# every stage it expects reported, none counted a failure or ended with a
# status other than 0, and every script that adds stages ended with 0.
# Each case builds a tally in a fresh file and checks tally_print's status and
# the line it names as failing.
# Usage: tally.sh <source dir>
set -u
. "$1/scripts/lib/tally.sh"
errors=0

# case NAME WANT_STATUS WANT_FAILED_NAMES COMMANDS: runs COMMANDS against a new
# tally; WANT_FAILED_NAMES is what the overall line lists after "FAILED: ".
case_() {
  local name=$1 want_status=$2 want_failing=$3 commands=$4 out status
  unset DEMO_TALLY_FILE
  tally_begin
  eval "$commands"
  out=$(tally_print)
  status=$?
  rm -f "$DEMO_TALLY_FILE"
  local last=${out##*$'\n'}
  local got_failing=""
  [[ $last == *"FAILED: "* ]] && got_failing=${last#*FAILED: }
  if [ "$status" != "$want_status" ] || [ "$got_failing" != "$want_failing" ]; then
    echo "FAIL: $name: status $status (want $want_status), failing '$got_failing' (want '$want_failing')"
    echo "$out" | sed 's/^/    /'
    errors=$((errors + 1))
  fi
}

case_ "every expected stage passed" 0 "" '
  tally_expect suite tsan "static checks"
  tally_add suite 0 5 0 1 0 tests
  tally_add tsan 0 4 0 0 0 programs
  tally_add "static checks" 0 3 0 0 0 checks
  tally_exit scripts/harden 0'
case_ "an expected stage never reported" 1 "tsan static checks" '
  tally_expect suite tsan "static checks"
  tally_add suite 0 5 0 0 0 tests'
case_ "a script that adds stages died after its stages passed" 1 "scripts/harden" '
  tally_expect suite tsan
  tally_add suite 0 5 0 0 0 tests
  tally_add tsan 0 4 0 0 0 programs
  tally_exit scripts/harden 3'
case_ "a stage with no failure counted but a bad status" 1 "suite" '
  tally_expect suite
  tally_add suite 8 0 0 0 0 tests'
case_ "a stage that counted a failure" 1 "fuzzing" '
  tally_expect fuzzing
  tally_add fuzzing 0 1 1 0 0 targets'
case_ "nothing ran" 1 "no stage ran" ''

# The wall time: each stage's line ends with the seconds since the line
# before it, a mark's line with its own, the overall line with the whole run's
# (a clock of our own, moved by hand).
clock=1000
tally_now() { echo "$clock"; }
unset DEMO_TALLY_FILE
tally_begin
clock=1030 && tally_mark build
clock=1100 && tally_add suite 0 5 0 0 0 tests
(clock=1107 && tally_add tsan 0 4 0 0 0 programs)  # as a script of its own adds it
clock=1110
got=$(tally_print)
rm -f "$DEMO_TALLY_FILE"
want="build: 30 s
suite: 5 passed, 0 failed, 0 skipped, 0 disabled (tests) in 70 s
tsan: 4 passed, 0 failed, 0 skipped, 0 disabled (programs) in 7 s
overall: 9 passed, 0 failed, 0 skipped, 0 disabled in 110 s; all 2 stages passed"
if [ "$got" != "$want" ]; then
  echo "FAIL: the stages' times: got"
  echo "$got" | sed 's/^/    /'
  echo "  want"
  echo "$want" | sed 's/^/    /'
  errors=$((errors + 1))
fi

[ "$errors" = 0 ] || exit 1
echo "PASS: the tally fails on a missing stage, a failed stage and a failed script, and times each stage"
