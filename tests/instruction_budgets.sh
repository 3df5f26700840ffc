#!/bin/sh
# Sourced by the instruction checks: the three inputs that they count, and
# the budgets of tests/instruction_budgets.txt.
#
# write_input NAME MAKE_INPUT LARGEST_IN [EMULATOR] writes input NAME as
# tovik.in in the current folder: the largest input of the limits, the
# input of the grid with the most instructions (written by the generator
# MAKE_INPUT, run under EMULATOR where it is a foreign binary), or 1000
# items of four digits, whose lines the ends of the blocks cut at every
# place.
#
# budget BUDGETS PROCESSOR COMPILER PRODUCTS INPUT prints the budget, in
# instructions, of input INPUT for the products PRODUCTS on PROCESSOR: the
# one of COMPILER ("GNU 12.2.0" is the compiler "GNU 12"), or GNU 12's half
# as wide again, since another compiler's code may differ either way. It
# fails where neither is listed.

write_input() {
  case $1 in
    largest) cp "$3" tovik.in ;;
    # 24 picks reaching 298: its 23 picks but the last take every product.
    worst) ${4:+"$4"} "$2" 24 298 >tovik.in ;;
    # 2 picks reaching 2000, mirrored to 0, over 1000 items of 1000: the
    # run is the reading of lines of four digits and CR LF.
    digits)
      {
        printf '2\r\n2000\r\n1000\r\n'
        i=0
        while [ "$i" -lt 1000 ]; do
          printf '1000\r\n'
          i=$((i + 1))
        done
      } >tovik.in
      ;;
  esac
}

budget() {
  compiler=$3
  awk -v processor="$2" -v compiler="${compiler%%.*}" -v products="$4" \
    -v input="$5" '
    /^#/ || NF == 0 { next }
    $1 == processor && $4 == products && $5 == input {
      if ($2 " " $3 == compiler) found = $6
      if ($2 " " $3 == "GNU 12") fallback = int($6 * 3 / 2)
    }
    END {
      if (found != "") print found
      else if (fallback != "") print fallback
      else exit 1
    }' "$1"
}
