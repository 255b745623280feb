#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time: fuzz.sh <build-dir> <seconds>
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
seconds=$2
shopt -s nullglob
targets=("$dir"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$dir/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  echo "-- $name for ${seconds}s"
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  log="$dir/fuzz/$name.log"
  if ! "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dirs[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz target $name failed; the input is in the crash-* file named above"
    exit 1
  fi
  tail -n 1 "$log"
done
