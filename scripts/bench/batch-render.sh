#!/usr/bin/env bash
# Times the batch command on a full song of 256 measures (the whole grid in 4/4), the whole
# process from start to exit, to PNG and to BMP in both layouts. Prints the median of RUNS
# runs (default 9) in seconds, and the process CPU time of the median run.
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

for layout in yoko tate; do
  for ext in png bmp; do
    image="$work/out.$ext"
    walls=()
    cpus=()
    for ((i = 0; i < runs; i++)); do
      rm -f "$image"
      start=$(date +%s%N)
      cpu=$( { XDG_CONFIG_HOME="$work/config" /usr/bin/time -f '%U %S' \
               "$build/benirama" "$work/song.kcn" "$image" 0 hira 4 "$layout" 2>&1 >/dev/null \
               | tail -n 1; } )
      end=$(date +%s%N)
      walls+=("$(( (end - start) / 1000 ))")
      cpus+=("$(echo "$cpu" | awk '{ printf "%d", ($1 + $2) * 1000000 }')")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median)
    size=$(stat -c %s "$image")
    printf 'batch-render %-4s %-3s  median %.3f s  (cpu %.3f s)  %s bytes\n' \
      "$layout" "$ext" "$(echo "$wall" | awk '{ print $1 / 1e6 }')" \
      "$(echo "$cpu" | awk '{ print $1 / 1e6 }')" "$size"
  done
done
