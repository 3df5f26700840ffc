#!/usr/bin/env bash
# Times the musl tovik against the floor program, built the same way
# (static, musl), and counts tovik's instructions:
#
#   bench/run.sh [PICKS TARGET]    one input (default the largest: the most
#                                  picks and the largest sum counted, 25
#                                  and 300)
#   bench/run.sh --table           targets 50, 100, 200 and the largest at
#                                  the most picks and one fewer
#   bench/run.sh --grid            instructions only, for every input that
#                                  make_input makes (picks 2 up to the most,
#                                  targets 50 up to the largest), with the
#                                  largest ones last
#
# Each input is timed in interleaved pairs (bench/pairs.cc): the floor and
# tovik run in turn, spawned without a shell, and the ratio printed is the
# median of the pairs' ratios, the times the medians of each program's
# times. TOVIK_BENCH_PAIRS sets how many pairs (default 2000). The
# instruction count is callgrind's, for the whole process; the faults are
# the median minor page faults of 200 runs, the floor's and then tovik's.
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=${TOVIK_BENCH_PAIRS:-2000}

tools/install_packages.sh bench

cmake --preset program >/dev/null
cmake --build --preset program --target tovik tovik_floor make_input pairs \
  page_faults \
  >/dev/null
build=$PWD/build/program
read -r most_picks largest_sum < <("$build/make_input" --limits)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

measure() {
  local picks=$1 target=$2
  "$build/make_input" "$picks" "$target" >tovik.in
  "$build/tovik"
  local answer ratio floor_us tovik_us instructions
  answer=$(tr -d '\r' <tovik.out)
  read -r ratio floor_us tovik_us < <("$build/pairs" "$build/tovik_floor" \
    "$build/tovik" "$pairs")
  instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$build/tovik" 2>&1 | awk '/Collected/ { print $4 }')
  local faults
  faults=$("$build/page_faults" "$build/tovik_floor" "$build/tovik" |
    awk '{ printf "%s%s", (NR > 1 ? "/" : ""), $3 }')
  printf '%5d %6d %12s %9s %9s %7s %12s %7s\n' "$picks" "$target" "$answer" \
    "$floor_us" "$tovik_us" "$ratio" "$instructions" "$faults"
}

# Prints "PICKS TARGET INSTRUCTIONS ANSWER" for one input, in a folder of
# its own so that many can run at once.
count_one() {
  local dir
  dir=$(mktemp -d "$scratch/grid.XXXXXX")
  (
    cd "$dir"
    "$build/make_input" "$1" "$2" >tovik.in
    local instructions
    instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$build/tovik" 2>&1 | awk '/Collected/ { print $4 }')
    echo "$1 $2 $instructions $(tr -d '\r' <tovik.out)"
  )
  rm -rf "$dir"
}

if [[ ${1:-} == --grid ]]; then
  export -f count_one
  export build scratch
  # shellcheck disable=SC2016 # the inner shell expands them
  for picks in $(seq 2 "$most_picks"); do
    for target in $(seq 50 "$largest_sum"); do echo "$picks $target"; done
  done | xargs -P "$(nproc)" -n 2 bash -c 'count_one "$0" "$1"' |
    sort -k3,3n >grid.txt
  echo "inputs: $(wc -l <grid.txt); the five with the most instructions:"
  printf '%5s %6s %12s %12s\n' picks target instructions answer
  tail -n 5 grid.txt | awk '{ printf "%5d %6d %12d %12s\n", $1, $2, $3, $4 }'
  exit 0
fi

printf '%5s %6s %12s %9s %9s %7s %12s %7s\n' picks target answer 'floor us' \
  'tovik us' ratio instructions faults
if [[ ${1:-} == --table ]]; then
  for picks in $((most_picks - 1)) "$most_picks"; do
    for target in 50 100 200 "$largest_sum"; do
      measure "$picks" "$target"
    done
  done
else
  measure "${1:-$most_picks}" "${2:-$largest_sum}"
fi
