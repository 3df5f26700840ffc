#!/usr/bin/env bash
# Prints each test that the last ctest run of each BUILD_DIR skipped, with
# the reason the test gave, which ctest itself does not show.
#
#   tools/skipped_tests.sh BUILD_DIR...
set -euo pipefail

for build in "$@"; do
  log=$build/Testing/Temporary/LastTest.log
  if [[ ! -f $log ]]; then
    echo "$build: no test run to read" >&2
    exit 1
  fi
  # A GoogleTest skip prints "FILE:LINE: Skipped", the reason, and then
  # "[  SKIPPED ] NAME".
  awk -v build="$build" '
    /^\[  SKIPPED \] [^ ]+ \(/ && reason_open {
      printf "%s: skipped %s: %s\n", build, $4, reason
      reason_open = 0; skipped++
      next
    }
    /: Skipped$/ { reason_open = 1; reason = ""; next }
    reason_open && NF > 0 { reason = reason (reason == "" ? "" : " ") $0 }
    END { if (skipped == 0) printf "%s: no test skipped\n", build }
  ' "$log"
done
