#!/bin/sh
# Runs tovik under valgrind on the largest input that the limits allow and
# fails unless the process made no heap allocation at all.
# Usage: no_heap_test.sh VALGRIND TOVIK LARGEST_INPUT
set -eu
valgrind=$1
tovik=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$3" "$dir/tovik.in"
cd "$dir"
"$valgrind" --error-exitcode=99 "$tovik" 2>valgrind.log
cat valgrind.log
grep -q 'total heap usage: 0 allocs, 0 frees, 0 bytes allocated' valgrind.log
