#!/usr/bin/env bash
# Checks the format (clang-format) and runs clang-tidy over the C++ sources:
# src/, fuzz/ and bench/. Ends non-zero on any finding. clang-tidy reads the
# compile commands of the fuzz preset, the one build that compiles every
# source, with clang.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files 'src/*.cc' 'fuzz/*.cc' 'bench/*.cc')
mapfile -t headers < <(git ls-files 'src/*.h')

clang-format --dry-run --Werror "${sources[@]}" "${headers[@]}"

cmake --preset fuzz >/dev/null
printf '%s\n' "${sources[@]}" |
  xargs -P 2 -n 1 clang-tidy -p build/fuzz --quiet 2>/dev/null
echo "lint: clean"
