#!/bin/sh
# Holds the musl binary, the one users get, to its speed and to the
# products its processor allows, by callgrind's count of the instructions
# it executes, which is exact and the same on every run:
#
# - the largest input of the limits, the input of the grid with the most
#   instructions, and 1000 items of four digits, whose lines the ends of
#   the blocks cut at every place, each stay within a budget a hundred or
#   so instructions above the count of today's build, that of the AVX2
#   products where this processor runs AVX2 and of the baseline ones
#   elsewhere: the counts are exact, and move only with the few entries
#   from the kernel that the start-up reads, so that a slip that costs
#   more than the margin (0.22% of AVX2's count on the largest input with
#   g++ 12) fails;
# - each of the five products of the AVX2 version (namespace avx2 of
#   products.cc) runs where the processor has AVX2 (its flags in
#   /proc/cpuinfo), and none of them where it has not;
# - the processor is asked once a run;
# - where the processor has AVX2, the same program held to the baseline
#   products (BASELINE, tests/baseline_main.cc) keeps within the baseline's
#   budgets too, so that the baseline's speed is held on every machine.
#
# The budgets live in BUDGETS (tests/instruction_budgets.txt), for the
# compilers that they were measured with, g++ 12 (Debian 12's) and g++ 14
# (Debian 13's); another compiler's code may differ either way, so for it
# g++ 12's are half as wide again, which still keeps AVX2 far below the
# baseline. bench/README.md gives today's counts and how to take them.
# The runs have no environment, whose size musl's start-up would count, and
# each binary runs as a copy in the scratch folder by a name of a few
# bytes, since the start-up scans its name too: the counts do not depend on
# where the build lies. A run that starts with SIGINT ignored, as a job
# that a script puts in the background does, leaves it so and takes about
# 155 fewer; ctest starts each test with it at its default.
#
#   instructions_test.sh VALGRIND ANNOTATE TOVIK BASELINE MAKE_INPUT \
#     LARGEST_IN BUDGETS COMPILER
set -eu
valgrind=$1 annotate=$2 tovik=$3 baseline=$4 make_input=$5 largest=$6
budgets=$7 compiler=$8

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

if grep -q '^flags.* avx2' /proc/cpuinfo; then
  host=avx2
else
  host=baseline
fi
# Gives the budget, in instructions, of input $1 for the products $2: its
# compiler's, or g++ 12's half as wide again.
budget() {
  # "GNU 12.2.0" is the compiler "GNU 12".
  awk -v compiler="${compiler%%.*}" -v products="$2" -v input="$1" '
    /^#/ || NF == 0 { next }
    $3 == products && $4 == input {
      if ($1 " " $2 == compiler) found = $5
      if ($1 " " $2 == "GNU 12") fallback = int($5 * 3 / 2)
    }
    END {
      if (found != "") print found
      else if (fallback != "") print fallback
      else exit 1
    }' "$budgets"
}

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Runs binary $3 under callgrind on tovik.in, naming the input $1, and
# checks it against the budget of the products $2: the program's own on
# this processor, or the baseline that BASELINE is held to, which never
# asks the processor.
check_run() {
  version=$2 binary=$3
  name=$(basename "$binary")
  cp "$binary" ./t
  env -i "$valgrind" --tool=callgrind --callgrind-out-file=callgrind.out \
    ./t >valgrind.log 2>&1 || fail "$1: the run failed"
  count=$(awk '/Collected/ { print $4 }' valgrind.log)
  limit=$(budget "$1" "$version")
  echo "$1: $count instructions, budget $limit ($name, $version products, $compiler)"
  [ "$count" -le "$limit" ] ||
    fail "$1: $count instructions in $name, over the budget $limit"

  # The callers of each function, and how often each called it.
  "$annotate" --tree=caller --threshold=100 callgrind.out >tree.txt
  ran=$(grep '\*  ' tree.txt | grep -o '::avx2::[a-z_]*(' |
    sed -e 's/^::avx2:://' -e 's/($//' | sort -u | tr '\n' ' ')
  asked=$(awk '/^ *[0-9,]+ .*< / { match($0, /\([0-9]+x\)/)
                                   calls += substr($0, RSTART + 1,
                                                   RLENGTH - 3) }
               /^ *[0-9,]+ .*\*  / { if ($0 ~ /processor_runs_avx2/)
                                       total += calls
                                     calls = 0 }
               END { print total + 0 }' tree.txt)
  if [ "$binary" = "$tovik" ]; then
    [ "$asked" -eq 1 ] || fail "$1: the processor was asked $asked times"
  else
    [ "$asked" -eq 0 ] || fail "$1: $name asked the processor"
  fi
  if [ "$version" = avx2 ]; then
    for product in multiply multiply_by_edges square square_counts \
      top_coefficient; do
      case " $ran" in
        *" $product "*) ;;
        *) [ "$1" != worst ] || fail "$1: AVX2's $product did not run" ;;
      esac
    done
  elif [ -n "$ran" ]; then
    fail "$1: AVX2 products ran without AVX2: $ran"
  fi
}

# Each input, for the program and, on an AVX2 processor, for the baseline.
check_input() {
  check_run "$1" "$host" "$tovik"
  [ "$host" = baseline ] || check_run "$1" baseline "$baseline"
}

cp "$largest" tovik.in
check_input largest
# 24 picks reaching 298: its 23 picks but the last take every product.
"$make_input" 24 298 >tovik.in
check_input worst
# 2 picks reaching 2000, mirrored to 0, over 1000 items of 1000: the run
# is the reading of lines of four digits and CR LF.
{
  printf '2\r\n2000\r\n1000\r\n'
  i=0
  while [ "$i" -lt 1000 ]; do
    printf '1000\r\n'
    i=$((i + 1))
  done
} >tovik.in
check_input digits
exit "$failed"
