#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite: the normal build, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target until
# a million executions or a minute (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

echo "== build and test"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE playthrough
# The playthrough on its own, run again when it fails, up to three runs (see tests/CMakeLists.txt).
ctest --test-dir build --output-on-failure -L playthrough --repeat until-pass:3

echo "== sanitizers"
bash scripts/build.sh build-asan -DVORN_SANITIZE=ON -DVORN_BENCH=OFF
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE playthrough
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -L playthrough --repeat until-pass:3

echo "== fuzzing"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DVORN_FUZZ=ON -DVORN_BENCH=OFF -DVORN_LAUNCHER=OFF -DVORN_TESTS=OFF -DVORN_WERROR=OFF
bash scripts/fuzz.sh build-fuzz
echo "== all tests passed"
