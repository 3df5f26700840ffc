#!/bin/sh
# Holds the x86-64 musl binary, the one users get, to its speed and to the
# products its processor allows, by callgrind's count of the instructions
# it executes, which is exact and the same on every run:
#
# - the inputs of tests/instruction_budgets.sh each stay within a budget a
#   hundred or so instructions above the count of today's build (forty or
#   so for the small ones, whose roads through the reader the large ones
#   do not take), that of
#   the best version of the products that this processor runs: the counts
#   are exact, and move only with the few entries from the kernel that the
#   start-up reads, so that a slip that costs more than the margin (0.22%
#   of AVX2's count on the largest input with g++ 12) fails;
# - each of the five products of that version (its namespace of
#   products.cc, from VERSIONS, solver/product_versions.def, which is also
#   the flag of /proc/cpuinfo that says this processor runs it) runs, and
#   none of any other version above the baseline;
# - the processor is read once a run;
# - where the processor runs a version above the baseline, the same program
#   held to the baseline products (BASELINE, tests/baseline_main.cc) keeps
#   within the baseline's budgets too, so that the baseline's speed is held
#   on every machine.
#
# The budgets live in BUDGETS (tests/instruction_budgets.txt), for the
# compilers that they were measured with; bench/README.md gives today's
# counts and how to take them. The runs have no environment, whose size
# musl's start-up would count, and each binary runs as a copy in the
# scratch folder by a name of a few bytes, since the start-up scans its
# name too: the counts do not depend on where the build lies. A run that
# starts with SIGINT ignored, as a job that a script puts in the background
# does, leaves it so and takes about 155 fewer; ctest starts each test with
# it at its default.
#
#   instructions_test.sh VALGRIND ANNOTATE TOVIK BASELINE MAKE_INPUT \
#     LARGEST_IN BUDGETS VERSIONS COMPILER
set -eu
valgrind=$1 annotate=$2 tovik=$3 baseline=$4 make_input=$5 largest=$6
budgets=$7 versions_def=$8 compiler=$9
# shellcheck disable=SC1091 # beside this script, checked on its own
. "$(dirname "$0")/instruction_budgets.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# The versions above the baseline, best first, and the best that this
# processor runs.
above_baseline=$(sed -n \
  's/^TOVIK_PRODUCT_VERSION([A-Za-z0-9]*, *\([a-z0-9_]*\),.*/\1/p' \
  "$versions_def" | grep -vx baseline || true)
host=baseline
for version in $above_baseline; do
  if grep -q "^flags.* $version\( \|\$\)" /proc/cpuinfo; then
    host=$version
    break
  fi
done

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
  limit=$(budget "$budgets" x86-64 "$compiler" "$version" "$1") || {
    echo "FAIL: $1: $budgets has no budget for $version products on x86-64"
    exit 1
  }
  echo "$1: $count instructions, budget $limit ($name, $version products, $compiler)"
  [ "$count" -le "$limit" ] ||
    fail "$1: $count instructions in $name, over the budget $limit"

  # The callers of each function, and how often each called it.
  "$annotate" --tree=caller --threshold=100 callgrind.out >tree.txt
  asked=$(awk '/^ *[0-9,]+ .*< / { match($0, /\([0-9]+x\)/)
                                   calls += substr($0, RSTART + 1,
                                                   RLENGTH - 3) }
               /^ *[0-9,]+ .*\*  / { if ($0 ~ /tovik::read_processor\(/)
                                       total += calls
                                     calls = 0 }
               END { print total + 0 }' tree.txt)
  if [ "$binary" = "$tovik" ]; then
    [ "$asked" -eq 1 ] || fail "$1: the processor was read $asked times"
  else
    [ "$asked" -eq 0 ] || fail "$1: $name read the processor"
  fi
  for other in $above_baseline; do
    ran=$(grep '\*  ' tree.txt | grep -o "::$other::[a-z_]*(" |
      sed -e "s/^::$other:://" -e 's/($//' | sort -u | tr '\n' ' ')
    if [ "$other" = "$version" ]; then
      for product in multiply multiply_by_edges square square_counts \
        top_coefficient; do
        case " $ran" in
          *" $product "*) ;;
          *) [ "$1" != worst ] || fail "$1: $other's $product did not run" ;;
        esac
      done
    elif [ -n "$ran" ]; then
      fail "$1: $other's products ran with $version's chosen: $ran"
    fi
  done
}

# Each input, for the program and, where it runs a version above the
# baseline, for the baseline.
for input in $(instruction_inputs); do
  write_input "$input" "$make_input" "$largest"
  check_run "$input" "$host" "$tovik"
  [ "$host" = baseline ] || check_run "$input" baseline "$baseline"
done
exit "$failed"
