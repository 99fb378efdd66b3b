#!/usr/bin/env bash
# bench_gles.sh: each scene's frame time through Mesa's OpenGL 1.1 and through
# our OpenGL 1.1 layer on OpenGL ES (llvmpipe both), side by side, with the
# layer's draw calls per frame. A benchmark, not a test: the two programs
# (bench_frames_gl, bench_frames_es) run one after the other for each scene,
# so that a change of load on the machine touches both columns alike.
#   tests/gles/bench_gles.sh BUILD_DIR [DATA_DIR [SCENE...]]
set -euo pipefail
build=${1:?usage: bench_gles.sh BUILD_DIR [DATA_DIR [SCENE...]]}
data=${2:-$(dirname "$0")/../../data}
shift $(($# < 2 ? $# : 2))
scenes=("$@")
[ ${#scenes[@]} -eq 0 ] && scenes=(1 2 3 4 5 6 7 8 9 10)
names=(- title field frames wheels rows greetings chaos tunnel globe finale)
data=$(cd "$data" && pwd)
printf 'scene          OpenGL 1.1 ms   layer ms   layer/1.1   draw calls per frame\n'
for s in "${scenes[@]}"; do
  read -r _ gl _ < <("$build/tests/bench_frames_gl" "$data" "$s")
  read -r _ es calls < <("$build/tests/bench_frames_es" "$data" "$s")
  printf '%2d %-10s %12s %11s %10.2f %14s\n' "$s" "${names[$s]}" "$gl" "$es" "$(echo "$es / $gl" | bc -l)" "$calls"
done
printf '(load average %s)\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
