#!/bin/sh
# Sourced by the instruction checks: the three inputs that they count, and
# the budgets of tests/instruction_budgets.txt.
#
# write_input NAME MAKE_INPUT LARGEST_IN [EMULATOR] writes input NAME as
# tovik.in in the current folder: the largest input of the limits, the
# input of the grid with the most instructions (written by the generator
# MAKE_INPUT, run under EMULATOR where it is a foreign binary), 1000 items
# of four digits, whose lines the ends of the blocks cut at every place,
# or one of three small inputs, each of which takes a road of the reader
# that the large ones do not: blanks before each number, lines of five
# and nine digits with a 9 among them, and lines that the ends of the
# first three blocks cut between their CR and their LF. The inputs are the names
# that `instruction_inputs` lists.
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
      (
        printf '2\r\n2000\r\n1000\r\n'
        line=0
        while [ "$line" -lt 1000 ]; do
          printf '1000\r\n'
          line=$((line + 1))
        done
      ) >tovik.in
      ;;
    # 2 picks reaching 3 over the items 1 and 2, each number after blanks.
    blanks) printf '  2\r\n\t3\r\n 2\r\n  1\r\n \t 2\r\n' >tovik.in ;;
    # 2 picks reaching 10 over the items 9 and 1, in lines of five and nine
    # digits, which the reader of short lines leaves.
    long_lines) printf '2\r\n00010\r\n2\r\n000000009\r\n00001\r\n' >tovik.in ;;
    # The three numbers of the problem, each followed by blanks up to its
    # CR, the last byte of a block, and the items 1 and 2.
    cut_lf)
      {
        printf '2%126s\r\n' ''
        printf '3%125s\r\n' ''
        printf '2%125s\r\n' ''
        printf '1\r\n2\r\n'
      } >tovik.in
      ;;
  esac
}

instruction_inputs() { echo largest worst digits blanks long_lines cut_lf; }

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
