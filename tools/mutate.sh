#!/usr/bin/env bash
# The mutation check: makes small slips in the program's own code, one at
# a time, builds each, runs the tests against it, and prints the slips
# that no test caught (the survivors), with their file and line. Each slip
# is one of:
#
#   compare   a comparison flipped (< for >=) or made strict or not (< for <=)
#   constant  an integer constant moved by one, up or down
#   condition a condition of an if or while taken as always true
#   logic     && for || and || for &&
#   statement a statement dropped
#   swap      the two arguments of a call swapped
#
# tools/mutants.pl makes them. Comments, #include lines, static_assert and
# the test-only code are left alone. Each mutant builds in a copy of the
# tree of its own worker and meets, in turn, until one fails: the quick
# tests of the debug build (the unit tests, the fault sweep, the reader's
# enumeration and the examples), every test of the debug build, the checks
# of the musl binary's speed and size (its instruction budgets, its one
# page of data, its baseline functions) and its system calls under strace,
# and the unit tests of the asan build, which catch a slip that reaches
# past an array. A mutant of the Windows module meets every test of the
# windows build under wine instead. A mutant that does not build, or that
# runs past the time limit, counts as caught. Runs on demand, not in CI:
# doc/testing.md says how to read the survivors.
#
#   tools/mutate.sh [--jobs N] [--timeout SECONDS] [--list] [FILE...]
#
# FILE defaults to every source of the program's code. --list prints the
# mutants without running them. The mutants run in a fixed shuffled order,
# so that the first results already cover every file. The report lands in
# build/mutants/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))
timeout=300
list_only=0
files=()
while (($# > 0)); do
  case $1 in
    --jobs) jobs=$2 && shift 2 ;;
    --timeout) timeout=$2 && shift 2 ;;
    --list) list_only=1 && shift ;;
    *) files+=("$1") && shift ;;
  esac
done
if ((${#files[@]} == 0)); then
  mapfile -t files < <(git ls-files 'src/base/*.h' 'src/solver/*.cc' \
    'src/solver/*.h' 'src/solver/*.inc' 'src/textio/*.cc' 'src/textio/*.h' \
    src/platform/posix.cc src/platform/posix_calls.cc \
    src/platform/windows.cc src/platform/windows_calls.cc |
    grep -v -e '_test\.cc$')
fi
# The builds that the mutants need: the windows one only for the Windows
# module, and the others only for the rest.
builds=()
if printf '%s\n' "${files[@]}" | grep -qv '^src/platform/windows'; then
  builds+=(debug musl asan)
fi
if printf '%s\n' "${files[@]}" | grep -q '^src/platform/windows'; then
  builds+=(windows)
fi

out=build/mutants
mkdir -p "$out"

tools/mutants.pl "${files[@]}" >"$out/mutants.tsv"
total=$(wc -l <"$out/mutants.tsv")
if ((list_only)); then
  cat "$out/mutants.tsv"
  exit 0
fi
echo "mutate: $total mutants of ${#files[@]} files, $jobs at a time"

# Each worker has a copy of the tree and builds of its own, all made at
# once.
for ((w = 0; w < jobs; w++)); do
  tree=$out/tree$w
  mkdir -p "$tree"
  git ls-files -z | xargs -0 cp --parents -t "$tree"
  (cd "$tree" && for build in "${builds[@]}"; do
    cmake --preset "$build" >/dev/null &&
      cmake --build --preset "$build" -j 2 >/dev/null || exit 1
  done) &
done
wait

# Gives whether the tests of worker tree $1 pass: those of the Windows
# build for a mutant of the Windows module ($2), the others for the rest.
tests_pass() {
  local tree=$1 file=$2
  cd "$tree" || return 1
  if [[ $file == src/platform/windows* ]]; then
    timeout "$timeout" cmake --build --preset windows -j 2 >/dev/null 2>&1 &&
      timeout "$timeout" ctest --test-dir build/windows -j 2 >/dev/null 2>&1
    return
  fi
  timeout "$timeout" cmake --build --preset debug -j 2 >/dev/null 2>&1 &&
    (cd build/debug &&
      timeout "$timeout" sh -c './tovik_tests >/dev/null 2>&1 &&
        ./tovik_fault_tests >/dev/null 2>&1 &&
        ./tovik_reads_tests >/dev/null 2>&1 &&
        ../../examples/run.sh ./tovik >/dev/null 2>&1' &&
      timeout "$timeout" ctest -j 2 >/dev/null 2>&1) &&
    timeout "$timeout" cmake --build --preset musl -j 2 --target tovik \
      tovik_baseline make_input tovik_syscall_tests >/dev/null 2>&1 &&
    timeout "$timeout" ctest --test-dir build/musl -R \
      'tovik_instructions|tovik_data_fits_one_page|tovik_baseline_instructions|SystemCalls' \
      >/dev/null 2>&1 &&
    timeout "$timeout" cmake --build --preset asan -j 2 --target tovik_tests \
      >/dev/null 2>&1 &&
    timeout "$timeout" build/asan/tovik_tests >/dev/null 2>&1
}
export -f tests_pass

# Runs mutant number $2 (a line of mutants.tsv, $3) in worker $1's tree and
# prints "caught" or "survived" with the mutant.
run_mutant() {
  local worker=$1 number=$2 line=$3 file lineno kind mutated
  IFS=$'\t' read -r file lineno kind _ mutated <<<"$line"
  local tree=$out/tree$worker verdict=caught
  perl -i -pe "if (\$. == $lineno) { \$_ = \$ENV{MUTATED} . \"\\n\" }" \
    "$tree/$file" 2>/dev/null
  # The tests read nothing: the list of mutants on standard input is the
  # loop's, which a test that reads its input would take.
  if (tests_pass "$tree" "$file" </dev/null); then
    verdict=survived
  fi
  cp "$file" "$tree/$file"
  printf '%s\t%s\t%s:%s\t%s\t%s\n' "$verdict" "$number" "$file" "$lineno" \
    "$kind" "${mutated#"${mutated%%[! ]*}"}"
}
export -f run_mutant
export out timeout

start=$SECONDS
for ((w = 0; w < jobs; w++)); do
  awk '{ print NR "\t" $0 }' "$out/mutants.tsv" |
    shuf --random-source=<(yes) |
    awk -v w="$w" -v n="$jobs" '(NR - 1) % n == w' | while IFS=$'\t' read -r number rest; do
    MUTATED=$(cut -f5 <<<"$rest") run_mutant "$w" "$number" "$rest"
  done >"$out/results$w.tsv" &
done
wait

sort -t$'\t' -k2,2n "$out"/results*.tsv >"$out/results.tsv"
caught=$(grep -c '^caught' "$out/results.tsv" || true)
survived=$(grep -c '^survived' "$out/results.tsv" || true)
echo "mutate: $caught of $total caught, $survived survived," \
  "in $((SECONDS - start)) s"
grep '^survived' "$out/results.tsv" | cut -f3- || true
