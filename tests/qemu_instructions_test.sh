#!/bin/sh
# Holds the aarch64 musl binary, the one arm64 users get, to its speed, by
# the count of the instructions it executes under qemu-user, where
# valgrind cannot run it: COUNTER (bench/qemu_count.sh) takes it from
# qemu's log of the blocks that run, exactly and the same on every run.
# The inputs of tests/instruction_budgets.sh each stay within a budget a
# hundred or so instructions above the count of today's build (forty or so
# for the small ones), from
# BUDGETS (tests/instruction_budgets.txt): so the products' tuning for
# NEON, its 16-byte lanes, eight sets of a square and loads of four sets,
# cannot be lost, nor a slip that costs more than the margin (0.12% of the
# count on the largest input with g++ 12) be made. bench/README.md gives
# today's counts and how to take them. The binary runs as a copy in the
# scratch folder by a name of a few bytes, with no environment, as the
# x86-64 check runs it; the generator of inputs, a binary of the same
# target, runs under QEMU too.
#
#   qemu_instructions_test.sh QEMU COUNTER TOVIK MAKE_INPUT LARGEST_IN \
#     BUDGETS COMPILER
set -eu
qemu=$1 counter=$2 tovik=$3 make_input=$4 largest=$5 budgets=$6 compiler=$7
# shellcheck disable=SC1091 # beside this script, checked on its own
. "$(dirname "$0")/instruction_budgets.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cp "$tovik" ./t

failed=0
for input in $(instruction_inputs); do
  write_input "$input" "$make_input" "$largest" "$qemu"
  count=$(sh "$counter" "$qemu" ./t) || {
    echo "FAIL: $input: the run failed"
    failed=1
    continue
  }
  limit=$(budget "$budgets" aarch64 "$compiler" baseline "$input") || {
    echo "FAIL: $input: $budgets has no budget for it on aarch64"
    exit 1
  }
  echo "$input: $count instructions, budget $limit ($compiler)"
  if [ "$count" -gt "$limit" ]; then
    echo "FAIL: $input: $count instructions, over the budget $limit"
    failed=1
  fi
done
exit "$failed"
