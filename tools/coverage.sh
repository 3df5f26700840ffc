#!/usr/bin/env bash
# Builds the coverage preset, runs every test once, and reports line and
# branch coverage of src/ (the tests themselves, and the test-only memory
# build of the platform and fault build of the system calls, left out).
# The report for each line is in build/coverage/html/index.html.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/coverage
rm -rf "$build/profiles"
cmake --workflow --preset coverage >/dev/null
llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/tovik.profdata"

objects=(
  "$build/tovik"
  -object "$build/tovik_tests"
  -object "$build/tovik_fault_tests"
  -object "$build/tovik_reads_tests"
  -object "$build/tovik_fuzz"
)
filters=(-instr-profile="$build/tovik.profdata"
  -ignore-filename-regex='(_test\.cc|/testing/|/usr/|/fuzz/|/bench/|platform/memory\.cc|platform/posix_faults\.cc)')
llvm-cov report "${objects[@]}" "${filters[@]}" --show-branch-summary
llvm-cov show "${objects[@]}" "${filters[@]}" --show-branches=count \
  -format=html -output-dir="$build/html" >/dev/null
