#!/usr/bin/env bash
# Runs every benchmark program of a benchmark build, then the timing scripts in scripts/bench/.
set -euo pipefail
build=${1:-build-bench}
top=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for program in "$build"/bench/*; do
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true </dev/null
done
for script in "$top"/scripts/bench/*.sh; do
  echo "== $(basename "$script")"
  bash "$script" "$build" </dev/null
done
