#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of the tests whose code runs threads
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

dir=build
opts=()
tests=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  opts=(-DVANTRIC_SANITIZE=ON -DVANTRIC_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  opts=(-DVANTRIC_TSAN=ON -DVANTRIC_BENCH=OFF)
  tests=(device_worker_tests printing_rig_tests scanner_tests twaindsm_tests
         sane_worker_tests sane_source_tests sane_dialog_tests sane_acquire_tests)
fi
if [ ${#tests[@]} -gt 0 ]; then
  BUILD_TARGET="${tests[*]}" scripts/build.sh "$dir" "${opts[@]}"
else
  scripts/build.sh "$dir" "${opts[@]}"
fi

# The printing tests labelled "rig" need cupsd and the IPP printer; start them when the rig exists.
if [ -x scripts/print-rig.sh ]; then
  scripts/print-rig.sh start
fi
if [ ${#tests[@]} -gt 0 ]; then
  ctest --test-dir "$dir" --output-on-failure -j2 -R "^($(IFS='|'; echo "${tests[*]}"))\$"
else
  ctest --test-dir "$dir" --output-on-failure -j2
fi
