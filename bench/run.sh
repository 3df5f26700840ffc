#!/usr/bin/env bash
# Times the musl tovik against the floor program, built the same way
# (static, musl), and counts tovik's instructions:
#
#   bench/run.sh [PICKS TARGET]    one input (default 25 300, the largest)
#   bench/run.sh --table           targets 50, 100, 200 and 300 at picks 24
#                                  and 25
#   bench/run.sh --grid            instructions only, for every input that
#                                  make_input makes (picks 2 to 25, targets
#                                  50 to 300), with the largest ones last
#
# Each input is timed in many short rounds; in every round hyperfine runs
# the floor and tovik back to back, in turns first, and the round's ratio is
# tovik's median over the floor's. The ratio printed is the median over the
# rounds: short rounds let a slow patch of the machine land on both programs
# alike. The times printed are the medians of the rounds' medians. The
# instruction count is callgrind's, for the whole process.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${TOVIK_BENCH_ROUNDS:-60}
runs=${TOVIK_BENCH_RUNS:-40}

tools/install_packages.sh bench

cmake --preset musl >/dev/null
cmake --build --preset musl --target tovik tovik_floor make_input >/dev/null
build=$PWD/build/musl

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# Gives the median of the numbers on standard input, one per line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
  local picks=$1 target=$2
  "$build/make_input" "$picks" "$target" >tovik.in
  "$build/tovik"
  local answer
  answer=$(tr -d '\r' <tovik.out)

  local ratios=() floor_us=() tovik_us=()
  for ((round = 0; round < rounds; ++round)); do
    # Whichever runs second in a round runs a few per cent faster here, so
    # the rounds take turns.
    local first=$build/tovik_floor second=$build/tovik floor_row=2
    if ((round % 2 == 1)); then
      first=$build/tovik second=$build/tovik_floor floor_row=3
    fi
    hyperfine -N --style none --warmup 5 --runs "$runs" --export-csv round.csv \
      "$first" "$second" >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
    # Rows 2 and 3 are the two programs; column 4 is the median in seconds.
    local f t
    f=$(awk -F, -v row="$floor_row" 'NR == row { print $4 }' round.csv)
    t=$(awk -F, -v row="$((5 - floor_row))" 'NR == row { print $4 }' round.csv)
    ratios+=("$(awk -v f="$f" -v t="$t" 'BEGIN { printf "%.4f", t / f }')")
    floor_us+=("$(awk -v f="$f" 'BEGIN { printf "%.1f", f * 1e6 }')")
    tovik_us+=("$(awk -v t="$t" 'BEGIN { printf "%.1f", t * 1e6 }')")
  done

  local instructions
  instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$build/tovik" 2>&1 | awk '/Collected/ { print $4 }')

  printf '%5d %6d %12s %9s %9s %7s %12s\n' "$picks" "$target" "$answer" \
    "$(printf '%s\n' "${floor_us[@]}" | median)" \
    "$(printf '%s\n' "${tovik_us[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$instructions"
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
  for picks in $(seq 2 25); do
    for target in $(seq 50 300); do echo "$picks $target"; done
  done | xargs -P "$(nproc)" -n 2 bash -c 'count_one "$0" "$1"' |
    sort -k3,3n >grid.txt
  echo "inputs: $(wc -l <grid.txt); the five with the most instructions:"
  printf '%5s %6s %12s %12s\n' picks target instructions answer
  tail -n 5 grid.txt | awk '{ printf "%5d %6d %12d %12s\n", $1, $2, $3, $4 }'
  exit 0
fi

printf '%5s %6s %12s %9s %9s %7s %12s\n' picks target answer 'floor us' \
  'tovik us' ratio instructions
if [[ ${1:-} == --table ]]; then
  for picks in 24 25; do
    for target in 50 100 200 300; do measure "$picks" "$target"; done
  done
else
  measure "${1:-25}" "${2:-300}"
fi
