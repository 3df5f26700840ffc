#!/usr/bin/env bash
# Builds the fuzz preset and fuzzes the program for SECONDS (default 60),
# starting from the seeds in fuzz/corpus and the examples' inputs. New
# inputs go to a scratch corpus, so the seeds in the repository stay as they
# are; a crashing input is kept in the current folder as crash-*.
#
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
cmake --workflow --preset fuzz
corpus=$(mktemp -d)
examples=$(mktemp -d)
trap 'rm -rf "$corpus" "$examples"' EXIT
cp examples/*.in "$examples"
build/fuzz/tovik_fuzz "$corpus" fuzz/corpus "$examples" \
  -max_total_time="$seconds" -timeout=10 -print_final_stats=1
