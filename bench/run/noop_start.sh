#!/usr/bin/env bash
# The run command's second start with nothing changed: the time from
# `bash scripts/run.sh` to the program's first line, against the same
# program started directly (the floor). The first call builds and marks the
# tree as needed; the measured ones find nothing to do.
#   bash bench/run/noop_start.sh [runs=5]
# The program runs offscreen on a scratch database and is stopped by its pid
# once it has printed its first line.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Milliseconds from the start of the command to the program's first line.
first_line_ms() {
  local start now pid
  start=$(date +%s%N)
  "$@" >"$scratch/out" 2>&1 &
  pid=$!
  until grep -q "Working dir:" "$scratch/out" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before its first line:" >&2; cat "$scratch/out" >&2; return 1
    fi
    sleep 0.005
  done
  now=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(( (now - start) / 1000000 ))
}

args=(--multiple --db-type QSQLITE --db-name "$scratch/bench.sqlite")
first_line_ms bash scripts/run.sh "${args[@]}" >/dev/null   # builds and marks when needed
total_run=0; total_floor=0
for _ in $(seq 1 "$runs"); do
  total_run=$(( total_run + $(first_line_ms bash scripts/run.sh "${args[@]}") ))
  # In the scratch folder: the program writes its data/ where it runs.
  total_floor=$(( total_floor + $(cd "$scratch" && first_line_ms "$OLDPWD/build/pelkari" "${args[@]}") ))
done
echo "run.sh, nothing changed: $(( total_run / runs )) ms to the program's first line (mean of $runs)"
echo "program started directly: $(( total_floor / runs )) ms (floor)"
echo "the run command's own share: $(( (total_run - total_floor) / runs )) ms"
