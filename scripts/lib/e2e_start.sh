# The start every end-to-end script (tests/e2e/*.sh) shares. Sourced first
# thing with the script's own arguments:
#   . "$2/scripts/lib/e2e_start.sh" "$@"     # $1 build/demo, $2 the source dir
# It sets -u, sets demo and source_dir to absolute paths, makes the folder
# $work, defines fail (prints "FAIL: ..." and exits 1) and traps EXIT: at the
# end, whatever ends the script, the commands given to at_exit run in the
# order given (each evaluated then, so it sees the variables as they are at
# the end, and a failing one does not stop the others), and $work is removed.
#   at_exit 'COMMAND'    adds a command to run at the end
set -u
demo=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
work=$(mktemp -d)
e2e_exit_commands=()
at_exit() { e2e_exit_commands+=("$1"); }
e2e_finish() {
  local command
  for command in "${e2e_exit_commands[@]}"; do eval "$command" || true; done
  rm -rf "$work"
}
trap e2e_finish EXIT
fail() { echo "FAIL: $*"; exit 1; }
