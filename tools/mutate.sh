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
# enumeration and the examples), every test of the debug build but the
# check of the list below (which a mutant of a listed line fails), the
# checks of the musl binary's speed and size (its instruction budgets, its
# one page of data, its baseline functions) and its system calls under
# strace, and the unit tests of the asan build, which catch a slip that
# reaches past an array. A mutant of the products meets the arm64-musl
# build's tests of the products, the examples and its instruction budgets
# under qemu too, where arm64's musl is installed, since that code is
# built for aarch64 alone in part. A mutant of the Windows module meets
# every test of the windows build under wine instead. A mutant that does
# not build, or that runs past the time limit, counts as caught. Runs on
# demand, not in CI: doc/testing.md says how to read the survivors.
#
# The survivors that change nothing the program does or costs are listed
# in tests/mutants/equivalent.tsv, with why: FILE, KIND, the line as the
# mutant has it (without its indent), and the reason, separated by tabs.
# A line covers every mutant of its file of that kind and line. A
# survivor listed there is counted as equivalent and not printed among the
# survivors; a listed line whose mutants were all caught is printed apart,
# since it no longer belongs in the list.
#
#   tools/mutate.sh [--jobs N] [--timeout SECONDS] [--list] [--equivalent]
#                   [FILE...]
#   tools/mutate.sh --mark
#
# FILE defaults to every source of the program's code. --list prints the
# mutants without running them. --equivalent runs only the listed
# equivalent ones, to check that each still survives. --mark prints the
# last run's report again, against the list as it is now. The mutants run
# in a fixed shuffled order, so that the first results already cover
# every file. The report lands in build/mutants/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))
timeout=300
list_only=0
only_equivalent=0
mark_only=0
files=()
while (($# > 0)); do
  case $1 in
    --jobs) jobs=$2 && shift 2 ;;
    --timeout) timeout=$2 && shift 2 ;;
    --list) list_only=1 && shift ;;
    --equivalent) only_equivalent=1 && shift ;;
    --mark) mark_only=1 && shift ;;
    *) files+=("$1") && shift ;;
  esac
done
out=build/mutants
equivalent=tests/mutants/equivalent.tsv
# Prints the report of $out/results.tsv: the counts, the survivors that
# the list of equivalent ones does not hold, and the listed ones that were
# caught. A result's key is its file, kind and line as the list has them.
report() {
  local seconds=$1
  awk -F'\t' -v list="$equivalent" -v seconds="$seconds" '
    BEGIN {
      while ((getline row <list) > 0) {
        if (row ~ /^#/ || row == "") continue
        split(row, f, "\t")
        listed[f[1] "\t" f[2] "\t" f[3]] = 1
      }
    }
    {
      file = $3
      sub(/:[0-9]+$/, "", file)
      key = file "\t" $4 "\t" $5
      if ($1 == "caught") {
        caught++
        if (key in listed) taken[key] = $3 "\t" $4 "\t" $5
      } else if (key in listed) {
        same++
        survived[key] = 1
      } else {
        left[++n] = $3 "\t" $4 "\t" $5
      }
    }
    END {
      printf "mutate: %d of %d caught, %d equivalent (%s), %d survived%s\n",
        caught, NR, same, list, n, seconds == "" ? "" : ", in " seconds " s"
      for (i = 1; i <= n; i++) print left[i]
      # A listed line stands while one of its mutants survives: two lines
      # of a file can be the same.
      for (key in taken) if (!(key in survived)) wrongly[++w] = taken[key]
      if (w > 0) print "mutate: caught, though " list " lists them:"
      for (i = 1; i <= w; i++) print wrongly[i]
    }' "$out/results.tsv"
}

if ((mark_only)); then
  report ""
  exit 0
fi
if ((${#files[@]} == 0 && only_equivalent)); then
  mapfile -t files < <(tools/mutants.pl --equivalent "$equivalent" |
    cut -f1 | sort -u)
elif ((${#files[@]} == 0)); then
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
arm64=0
if printf '%s\n' "${files[@]}" | grep -q '^src/solver/products'; then
  if tools/install_packages.sh --installed arm64; then
    builds+=(arm64-musl)
    arm64=1
  else
    echo "mutate: the products' aarch64 code goes untested: arm64's musl" \
      "is missing (tools/install_packages.sh arm64 installs it)"
  fi
fi

mkdir -p "$out"

if ((only_equivalent)); then
  tools/mutants.pl --equivalent "$equivalent" "${files[@]}" >"$out/mutants.tsv"
else
  tools/mutants.pl "${files[@]}" >"$out/mutants.tsv"
fi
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
      timeout "$timeout" ctest -j 2 -E '^tovik_mutants$' >/dev/null 2>&1) &&
    timeout "$timeout" cmake --build --preset musl -j 2 --target tovik \
      tovik_baseline make_input tovik_syscall_tests >/dev/null 2>&1 &&
    timeout "$timeout" ctest --test-dir build/musl -R \
      'tovik_instructions|tovik_data_fits_one_page|tovik_baseline_instructions|SystemCalls' \
      >/dev/null 2>&1 &&
    timeout "$timeout" cmake --build --preset asan -j 2 --target tovik_tests \
      >/dev/null 2>&1 &&
    timeout "$timeout" build/asan/tovik_tests >/dev/null 2>&1 &&
    if ((arm64)) && [[ $file == src/solver/products* ]]; then
      timeout "$timeout" cmake --build --preset arm64-musl -j 2 >/dev/null 2>&1 &&
        timeout "$timeout" ctest --test-dir build/arm64-musl -R \
          'Products/|Versions/|tovik_examples|tovik_instructions' \
          >/dev/null 2>&1
    fi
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
export out timeout arm64

rm -f "$out"/results*.tsv
start=$SECONDS
for ((w = 0; w < jobs; w++)); do
  awk '{ print NR "\t" $0 }' "$out/mutants.tsv" |
    shuf --random-source=<(yes) |
    awk -v w="$w" -v n="$jobs" '(NR - 1) % n == w' | while IFS=$'\t' read -r number rest; do
    MUTATED=$(cut -f5 <<<"$rest") run_mutant "$w" "$number" "$rest"
  done >"$out/results$w.tsv" &
done
wait

sort -t$'\t' -k2,2n "$out"/results[0-9]*.tsv >"$out/results.tsv"
report $((SECONDS - start))
