#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build: fuzz.sh <build-dir> [seconds]
#
# Each target runs until VORN_FUZZ_RUNS executions (default one million) or its time bound,
# whichever comes first. The time bound is the seconds argument, else VORN_FUZZ_SECONDS
# (default 60). Targets run side by side, VORN_FUZZ_JOBS at a time (default: the number of
# cores); VORN_FUZZ_BUDGET (default 600) bounds the whole step in seconds, so that with many
# targets on few cores each target's time bound shrinks to fit.
#
# Each target starts from its kept corpus fuzz/corpus/<name>/ and its seeds fuzz/seeds/<name>/;
# what it finds goes to <build-dir>/fuzz/corpus/<name>/. With VORN_FUZZ_MERGE=1 the inputs that
# reached new coverage are merged into the kept corpus afterwards (libFuzzer's -merge=1, which
# adds only inputs that cover something the corpus does not), to be committed.
#
# VORN_FUZZ_CORES (a list such as "2 3 4 5") runs each target on one core of the list, as many
# at a time as there are cores in it, so that its executions per second are those of one core.
#
# At the end a table gives per target the executions, the seconds, the executions per second,
# the coverage (edges and features) and the corpus size. A crash, and any sanitizer report in a
# target's output (an undefined-behaviour "runtime error", an AddressSanitizer or LeakSanitizer
# error, a libFuzzer error such as a timeout or running out of memory), even one after which the
# run went on, fails the step with the input named in its log.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
seconds=${2:-${VORN_FUZZ_SECONDS:-60}}
runs=${VORN_FUZZ_RUNS:-1000000}
jobs=${VORN_FUZZ_JOBS:-$(nproc)}
budget=${VORN_FUZZ_BUDGET:-600}
read -r -a cores <<<"${VORN_FUZZ_CORES:-}"
[ ${#cores[@]} -eq 0 ] || jobs=${#cores[@]}
shopt -s nullglob
targets=()
for t in "$dir"/fuzz/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le ${#targets[@]} ] || jobs=${#targets[@]}
# Rounds of $jobs targets each must fit the budget.
rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
if [ $((rounds * seconds)) -gt "$budget" ]; then
  seconds=$((budget / rounds))
  [ "$seconds" -ge 5 ] || seconds=5
  echo "-- $rounds rounds of $jobs targets: each target's bound cut to ${seconds}s to fit ${budget}s"
fi
echo "-- ${#targets[@]} fuzz targets, $jobs at a time, each until $runs executions or ${seconds}s"

# Undefined behaviour stops at its first report (the fuzz build does not recover), with the
# stack that led there.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# A report of a sanitizer or of libFuzzer itself, and whether a log holds one.
report='runtime error:|(ERROR|WARNING): [A-Za-z]*Sanitizer|SUMMARY: [A-Za-z]*Sanitizer|ERROR: libFuzzer|^==[0-9]+==ERROR'
has_report() {
  grep -qE "$report" "$1"
}

run_one() {
  local t=$1 name work kept seeds log
  name=$(basename "$t")
  work="$dir/fuzz/corpus/$name"
  kept="fuzz/corpus/${name#fuzz_}"
  seeds="fuzz/seeds/${name#fuzz_}"
  log="$dir/fuzz/$name.log"
  mkdir -p "$work"
  # Absolute paths: libFuzzer reads each seed file only when it runs it, and a target may
  # change its current directory on its first run (the game's files are relative to it).
  local dirs=("$(realpath "$work")") pin=() core
  # A free core of the list: at most one target per core runs at a time.
  for core in "${cores[@]}"; do
    if mkdir "$dir/fuzz/.core$core" 2>/dev/null; then
      pin=(taskset -c "$core")
      break
    fi
  done
  [ -d "$kept" ] && dirs+=("$(realpath "$kept")")
  [ -d "$seeds" ] && dirs+=("$(realpath "$seeds")")
  # Crash inputs are written beside the log.
  # The processor time it took (user and system seconds) goes beside the log: on a busy machine
  # the executions per processor second are the figure of one core.
  local TIMEFORMAT='%U %S'
  if ! { time "${pin[@]}" "$t" -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$(realpath "$dir/fuzz")/$name-" "${dirs[@]}" >"$log" 2>&1; } 2>"$log.cpu"; then
    echo failed >"$log.result"
  else
    echo ok >"$log.result"
  fi
  [ ${#pin[@]} -eq 0 ] || rmdir "$dir/fuzz/.core$core"
  if has_report "$log"; then
    echo "failed: sanitizer report" >"$log.result"
    return 0
  fi
  [ "$(cat "$log.result")" = ok ] || return 0
  if [ "${VORN_FUZZ_MERGE:-0}" = 1 ]; then
    mkdir -p "$kept"
    if ! "$t" -merge=1 -timeout=10 -rss_limit_mb=2048 "$(realpath "$kept")" "$(realpath "$work")" >"$log.merge" 2>&1; then
      echo "merge failed" >"$log.result"
    elif has_report "$log.merge"; then
      echo "merge failed: sanitizer report" >"$log.result"
    fi
  fi
}

start=$(date +%s)
rm -rf "$dir"/fuzz/.core*
running=0
for t in "${targets[@]}"; do
  rm -f "$dir/fuzz/$(basename "$t").log.result"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '\n%-28s %10s %6s %7s %9s %7s %8s %7s  %s\n' target executions secs exec/s "exec/cpu" "cov" "ft" corpus result
status=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  log="$dir/fuzz/$name.log"
  result=$(cat "$log.result" 2>/dev/null || echo "no result")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n1)
  # The last status line: "#N  DONE cov: C ft: F corp: K/..." (or the last one before a crash).
  line=$(grep -E '^#[0-9]+' "$log" | tail -n1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$line")
  rate=$(sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p' <<<"$line")
  # Executions per second of processor time (user and system).
  cpu=$(awk -v n="${execs:-0}" '{ t = $1 + $2; if (t > 0 && n > 0) printf "%d", n / t }' "$log.cpu" 2>/dev/null || true)
  printf '%-28s %10s %6s %7s %9s %7s %8s %7s  %s\n' "$name" "${execs:-?}" "${secs:-?}" "${rate:-?}" "${cpu:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
  if [ "$result" != ok ]; then
    status=1
    echo "---- $name:"
    # The first report, then the end of the run.
    grep -m1 -nE "$report" "$log" || true
    tail -n 40 "$log"
    echo "fuzz target $name failed; the input is in the file named above ($dir/fuzz/$name-*)"
  fi
done
echo "-- fuzzing took $(( $(date +%s) - start ))s"
exit $status
