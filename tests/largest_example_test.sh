#!/bin/sh
# Checks that examples/largest.in is the largest input that the limits
# allow, as make_input writes it from them, so that a change of the limits
# cannot leave the example, and the tests and timings that run it, behind.
#   tests/largest_example_test.sh MAKE_INPUT EXAMPLE
set -eu
if ! "$1" | cmp -s - "$2"; then
  echo "$2 is not the largest input of today's limits; write it anew with" >&2
  echo "  $1 > $2" >&2
  echo "and its answer, from tovik, into the .expected beside it." >&2
  exit 1
fi
