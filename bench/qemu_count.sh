#!/bin/sh
# Counts the instructions that one run of a foreign binary executes under
# qemu-user, where valgrind cannot run it. qemu logs each block of code
# that it translates, with its instructions, and each run of a block, and
# with chaining off it logs every run: the count is the sum over the runs
# of the length of the block's latest translation. It is exact, and the
# same on every run of the same binary on the same input.
#
#   qemu_count.sh [--functions] QEMU BINARY
#
# runs BINARY in the current folder, with no environment, and prints its
# count of instructions, or with --functions the count of each function,
# the most first, and the total. Gives the run's own exit status.
set -eu
functions=0
if [ "${1:-}" = --functions ]; then
  functions=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--functions] QEMU BINARY" >&2
  exit 2
fi
qemu=$1 binary=$2

log=$(mktemp "${TMPDIR:-/tmp}/qemu_count.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
env -i "$qemu" -d in_asm,exec,nochain -D "$log" "$binary" || status=$?

# A translation is a line "IN: FUNCTION" and one line "0xADDRESS: ..." an
# instruction; a run is "Trace N: HOST [BASE/ADDRESS/FLAGS/CFLAGS] ...".
# Addresses are compared as hexadecimal without leading zeros, as the two
# kinds of line write them to different widths.
awk -v functions="$functions" '
  function address(hex) {
    sub(/^0x/, "", hex)
    sub(/:$/, "", hex)
    sub(/^0+/, "", hex)
    return hex
  }
  /^IN:/ { block = ""; length_of = 0; name = $2; inside = 1; next }
  inside && /^0x[0-9a-f]+:/ {
    if (block == "") block = address($1)
    length_of++
    next
  }
  inside {
    if (block != "") { size[block] = length_of; function_of[block] = name }
    inside = 0
  }
  /^Trace [0-9]+:/ {
    split($4, field, "/")
    block = address(field[2])
    if (!(block in size)) {
      print "qemu_count: a block ran that was never translated" > "/dev/stderr"
      broken = 1
      exit 1
    }
    total += size[block]
    by_function[function_of[block]] += size[block]
  }
  END {
    if (broken) exit 1
    if (functions) {
      sort = "sort -rn"
      for (name in by_function) {
        printf "%d %s\n", by_function[name], name == "" ? "?" : name | sort
      }
      close(sort)
      printf "%d total\n", total
    } else {
      print total + 0
    }
  }' "$log"
exit "$status"
