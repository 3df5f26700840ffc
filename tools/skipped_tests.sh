#!/usr/bin/env bash
# Reads the last ctest run of each BUILD_DIR, the one place where its log
# is taken apart: prints each test that the run skipped, with the reason
# the test gave, which ctest itself does not show; or, with --count, one
# line "N run, M skipped": ctest's tests, and the GoogleTest cases among
# them that skipped.
#
#   tools/skipped_tests.sh [--count] BUILD_DIR...
set -euo pipefail

count=0
if [[ ${1:-} == --count ]]; then
  count=1
  shift
fi
for build in "$@"; do
  log=$build/Testing/Temporary/LastTest.log
  if [[ ! -f $log ]]; then
    echo "$build: no test run to read" >&2
    exit 1
  fi
  # A GoogleTest skip prints "FILE:LINE: Skipped", the reason, and then
  # "[  SKIPPED ] NAME (TIME)"; ctest ends each test's part of the log
  # with "Test Passed." or "Test Failed.".
  awk -v build="$build" -v count="$count" '
    /^Test (Passed|Failed)/ { run++ }
    /^\[  SKIPPED \] [^ ]+ \(/ {
      skipped++
      if (reason_open && !count) {
        printf "%s: skipped %s: %s\n", build, $4, reason
      }
      reason_open = 0
      next
    }
    /: Skipped$/ { reason_open = 1; reason = ""; next }
    reason_open && NF > 0 { reason = reason (reason == "" ? "" : " ") $0 }
    END {
      if (count) printf "%d run, %d skipped\n", run, skipped
      else if (skipped == 0) printf "%s: no test skipped\n", build
    }
  ' "$log"
done
