#!/bin/sh
# Holds the musl binary, the one users get, to its speed and to the
# products its processor allows, by callgrind's count of the instructions
# it executes, which is exact and the same on every run:
#
# - the largest input of the limits, the input of the grid with the most
#   instructions, and 1000 items of four digits, whose lines the ends of
#   the blocks cut at every place, each stay within a budget a little
#   above the count of today's build, that of the AVX2 products where
#   this processor runs AVX2 and of the baseline ones elsewhere;
# - each of the five AVX2 products runs where the processor has AVX2
#   (its flags in /proc/cpuinfo), and none of them where it has not;
# - the processor is asked once a run.
#
# The budgets hold for the compiler that they were measured with; another
# compiler's code may differ either way, so for it they are a quarter
# wider, which still tells the AVX2 products from the baseline ones. bench/README.md gives today's counts and how to take them.
# The runs have no environment, whose size musl's start-up would count.
#
#   instructions_test.sh VALGRIND ANNOTATE TOVIK MAKE_INPUT LARGEST_IN \
#     COMPILER
set -eu
valgrind=$1 annotate=$2 tovik=$3 make_input=$4 largest=$5 compiler=$6

# The budgets, in instructions, for g++ 12: AVX2 and then the baseline.
avx2_largest=68200 avx2_worst=99500 avx2_digits=106400
baseline_largest=405500 baseline_worst=648500 baseline_digits=106400
measured_with='GNU 12.'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

if grep -q '^flags.* avx2' /proc/cpuinfo; then
  version=avx2 budget_largest=$avx2_largest budget_worst=$avx2_worst
  budget_digits=$avx2_digits
else
  version=baseline budget_largest=$baseline_largest
  budget_worst=$baseline_worst budget_digits=$baseline_digits
fi
case $compiler in
  "$measured_with"*) ;;
  *)
    budget_largest=$((budget_largest * 5 / 4))
    budget_worst=$((budget_worst * 5 / 4))
    budget_digits=$((budget_digits * 5 / 4))
    ;;
esac

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Runs tovik under callgrind on tovik.in and checks it against budget $2,
# naming the input $1.
check_run() {
  env -i "$valgrind" --tool=callgrind --callgrind-out-file=callgrind.out \
    "$tovik" >valgrind.log 2>&1 || fail "$1: the run failed"
  count=$(awk '/Collected/ { print $4 }' valgrind.log)
  echo "$1: $count instructions, budget $2 ($version products, $compiler)"
  [ "$count" -le "$2" ] || fail "$1: $count instructions, over the budget $2"

  # The callers of each function, and how often each called it.
  "$annotate" --tree=caller --threshold=100 callgrind.out >tree.txt
  ran=$(grep '\*  ' tree.txt | grep -o '[a-z0-9_]*_avx2(' | sed 's/($//' |
    grep -v -e '^processor_runs_avx2$' -e '^runs_avx2$' | sort -u |
    tr '\n' ' ')
  asked=$(awk '/^ *[0-9,]+ .*< / { match($0, /\([0-9]+x\)/)
                                   calls += substr($0, RSTART + 1,
                                                   RLENGTH - 3) }
               /^ *[0-9,]+ .*\*  / { if ($0 ~ /processor_runs_avx2/)
                                       total += calls
                                     calls = 0 }
               END { print total + 0 }' tree.txt)
  [ "$asked" -eq 1 ] || fail "$1: the processor was asked $asked times"
  if [ "$version" = avx2 ]; then
    for product in multiply_avx2 multiply_by_edges_avx2 square_avx2 \
      square_counts_avx2 top_coefficient_avx2; do
      case " $ran" in
        *" $product "*) ;;
        *) [ "$1" != worst ] || fail "$1: $product did not run" ;;
      esac
    done
  elif [ -n "$ran" ]; then
    fail "$1: AVX2 products ran without AVX2: $ran"
  fi
}

cp "$largest" tovik.in
check_run largest "$budget_largest"
# 24 picks reaching 298: its 23 picks but the last take every product.
"$make_input" 24 298 >tovik.in
check_run worst "$budget_worst"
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
check_run digits "$budget_digits"
exit "$failed"
