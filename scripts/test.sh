#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite: the normal build and its
# tests, then one sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer, every
# report fatal) that runs the same tests, then the playthrough of both builds beside every fuzz
# target of the sanitizer build until a million executions or a minute (scripts/fuzz.sh). The
# sanitizer build copies the demo content that the normal build made instead of making it
# again. At the end, also after a failure, each phase's time.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_names=()
phase_secs=()
phase=""
phase_start=0
script_start=$(date +%s)
end_phase() {
  if [ -n "$phase" ]; then
    phase_names+=("$phase")
    phase_secs+=($(($(date +%s) - phase_start)))
    phase=""
  fi
}
begin() {
  end_phase
  phase=$1
  phase_start=$(date +%s)
  echo "== $phase"
}
report() {
  local status=$? failed=$phase
  end_phase
  echo "-- phase times (seconds):"
  for i in "${!phase_names[@]}"; do
    printf '   %-24s %6d%s\n' "${phase_names[$i]}" "${phase_secs[$i]}" \
      "$([ "$status" != 0 ] && [ "${phase_names[$i]}" = "$failed" ] && echo "  failed")"
  done
  printf '   %-24s %6d\n' total $(($(date +%s) - script_start))
}
trap report EXIT

begin "packages"
bash scripts/deps.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
lsan="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

begin "include graph"
# No layer below game/ includes a header of game/.
python3 scripts/include_graph.py --check >/dev/null

begin "build"
bash scripts/build.sh build
begin "tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE playthrough

begin "sanitizer build"
# The sanitizer tree is clang's: one that an older test command made with gcc is made anew.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DVORN_SANITIZE=ON -DVORN_FUZZ=ON -DVORN_BENCH=OFF \
  -DVORN_WERROR=OFF -DVORN_CONTENT_FROM="$PWD/build"
begin "sanitizer tests"
LSAN_OPTIONS=$lsan ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE playthrough

# The playthrough of each tree, after the other tests and again when a run fails, up to three
# runs (see tests/CMakeLists.txt), and the fuzz step beside them. The two playthroughs run side
# by side at the game's own pace, each keeping less than a core busy; the fuzz targets, bound by
# time, run at the lowest priority, so that they take what the games leave of the cores and
# the games keep their pace.
begin "playthroughs and fuzzing"
logs=$(mktemp -d)
ctest --test-dir build --output-on-failure -L playthrough --repeat until-pass:3 >"$logs/build" 2>&1 &
normal=$!
LSAN_OPTIONS=$lsan ctest --test-dir build-asan --output-on-failure -L playthrough --repeat until-pass:3 \
  >"$logs/build-asan" 2>&1 &
sanitized=$!
fuzzed=0
# With six cores or more two are left to the games, so that the targets do not crowd each other.
fuzz_jobs=$jobs
[ "$jobs" -lt 6 ] || fuzz_jobs=$((jobs - 2))
VORN_FUZZ_JOBS=${VORN_FUZZ_JOBS:-$fuzz_jobs} nice -n 19 bash scripts/fuzz.sh build-asan || fuzzed=1
played=0
wait $normal || played=1
wait $sanitized || played=1
cat "$logs/build" "$logs/build-asan"
rm -rf "$logs"
[ $played = 0 ]
[ $fuzzed = 0 ]
end_phase
echo "== all tests passed"
