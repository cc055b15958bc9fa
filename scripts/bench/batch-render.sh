#!/usr/bin/env bash
# Times the batch command on a full song of 256 measures (the whole grid in 4/4), the whole
# process from start to exit, to PNG and to BMP in both layouts. Prints the median of RUNS
# runs (default 9) of the wall time and of the process CPU time, both in seconds.
# The process is timed by the shell's own `time` keyword, so no helper process (a `time`
# program, a pipe to `tail`, a command substitution) is counted with it: on a small virtual
# machine each of those costs several milliseconds. The first line gives that floor: the
# same measurement of /bin/true.
# Usage: scripts/bench/batch-render.sh BUILD   (BUILD holds benirama; make_song is built here)
set -euo pipefail
build=${1:-build-bench}
runs=${RUNS:-9}
top=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build "$build" --target make_song >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_song" "$top/render/tools/sakura.txt" "$work/song.kcn" 256

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs "$@" RUNS times; prints the median wall and CPU seconds. cleanup runs before each run.
measure() {
  local cleanup=$1
  shift
  local walls=() cpus=() timing
  for ((i = 0; i < runs; i++)); do
    eval "$cleanup"
    timing=$( { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 )
    walls+=("$(echo "$timing" | awk '{ print $1 }')")
    cpus+=("$(echo "$timing" | awk '{ printf "%.3f", $2 + $3 }')")
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
}

read -r wall cpu < <(measure : /bin/true)
printf 'batch-render harness (/bin/true)  median %.3f s  (cpu %.3f s)\n' "$wall" "$cpu"

export XDG_CONFIG_HOME="$work/config"
for layout in yoko tate; do
  for ext in png bmp; do
    image="$work/out.$ext"
    read -r wall cpu < <(measure "rm -f '$image'" \
      "$build/benirama" "$work/song.kcn" "$image" 0 hira 4 "$layout")
    size=$(stat -c %s "$image")
    printf 'batch-render %-4s %-3s  median %.3f s  (cpu %.3f s)  %s bytes\n' \
      "$layout" "$ext" "$wall" "$cpu" "$size"
  done
done
