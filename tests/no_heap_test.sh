#!/bin/sh
# Runs tovik under valgrind on a full-size input (25 picks, target 300, 1000
# items) and fails unless the process made no heap allocation at all.
# Usage: no_heap_test.sh VALGRIND TOVIK
set -eu
valgrind=$1
tovik=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
  printf '25\r\n300\r\n1000\r\n'
  i=0
  while [ "$i" -lt 1000 ]; do
    printf '%d\r\n' $((i * 7 % 301))
    i=$((i + 1))
  done
} >"$dir/tovik.in"
cd "$dir"
"$valgrind" --error-exitcode=99 "$tovik" 2>valgrind.log
cat valgrind.log
grep -q 'total heap usage: 0 allocs, 0 frees, 0 bytes allocated' valgrind.log
