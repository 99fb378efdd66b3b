#!/usr/bin/env bash
# bench_gles.sh: each scene's frame time through Mesa's OpenGL 1.1 and through
# our OpenGL 1.1 layer on OpenGL ES (llvmpipe both), side by side, with the
# layer's draw calls per frame. A benchmark, not a test: the two programs
# (bench_frames_gl, bench_frames_es) run one after the other for each scene,
# BENCH_ROUNDS times (3) alternately, so that a change of load on the machine
# touches both columns alike; each column is the median of the rounds, wall
# time (median frame) and processor time (mean frame, all threads).
#   tests/gles/bench_gles.sh BUILD_DIR [DATA_DIR [SCENE...]]
set -euo pipefail
build=${1:?usage: bench_gles.sh BUILD_DIR [DATA_DIR [SCENE...]]}
data=${2:-$(dirname "$0")/../../data}
shift $(($# < 2 ? $# : 2))
scenes=("$@")
[ ${#scenes[@]} -eq 0 ] && scenes=(1 2 3 4 5 6 7 8 9 10)
names=(- title field frames wheels rows greetings chaos tunnel globe finale)
data=$(cd "$data" && pwd)
rounds=${BENCH_ROUNDS:-3}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf 'scene           wall ms: 1.1    layer  layer/1.1 | cpu ms: 1.1    layer  layer/1.1 | draw calls\n'
for s in "${scenes[@]}"; do
  gl_wall=() gl_cpu=() es_wall=() es_cpu=()
  for ((r = 0; r < rounds; r++)); do
    read -r _ w c _ < <("$build/tests/bench_frames_gl" "$data" "$s")
    gl_wall+=("$w") gl_cpu+=("$c")
    read -r _ w c calls < <("$build/tests/bench_frames_es" "$data" "$s")
    es_wall+=("$w") es_cpu+=("$c")
  done
  gw=$(printf '%s\n' "${gl_wall[@]}" | median) ew=$(printf '%s\n' "${es_wall[@]}" | median)
  gc=$(printf '%s\n' "${gl_cpu[@]}" | median) ec=$(printf '%s\n' "${es_cpu[@]}" | median)
  printf '%2d %-10s %12s %8s %9.2f  | %11s %8s %9.2f  | %6s\n' "$s" "${names[$s]}" "$gw" "$ew" \
    "$(echo "$ew / $gw" | bc -l)" "$gc" "$ec" "$(echo "$ec / $gc" | bc -l)" "$calls"
done
printf '(load average %s)\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
