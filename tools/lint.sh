#!/usr/bin/env bash
# Checks the format (clang-format), runs clang-tidy and include-what-you-use
# over the C++ sources (src/, fuzz/ and bench/), and checks that the README
# names the packages that tools/install_packages.sh installs. Ends non-zero
# on any finding. clang-tidy and include-what-you-use read the compile
# commands of the fuzz preset, the one build that compiles every source,
# with clang.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files 'src/*.cc' 'fuzz/*.cc' 'bench/*.cc')
mapfile -t headers < <(git ls-files 'src/*.h')

clang-format --dry-run --Werror "${sources[@]}" "${headers[@]}"

cmake --preset fuzz >/dev/null
printf '%s\n' "${sources[@]}" |
  xargs -P 2 -n 1 clang-tidy -p build/fuzz --quiet 2>/dev/null

# Every file includes what it uses, and nothing more. The test helpers under
# src/testing/ are headers only, so they are checked through the tests that
# include them. iwyu_tool runs in the build folder: the mapping needs its
# full path.
iwyu_log=$(mktemp)
trap 'rm -f "$iwyu_log"' EXIT
iwyu_tool -p build/fuzz -j 2 "${sources[@]}" -- \
  -Xiwyu --mapping_file="$PWD/tools/iwyu.imp" -Xiwyu --no_fwd_decls \
  -Xiwyu --cxx17ns -Xiwyu --check_also='*/src/testing/*' >"$iwyu_log" 2>&1
if grep -qE 'full include-list|error:|warning:' "$iwyu_log"; then
  grep -v '^$' "$iwyu_log" | grep -v 'has correct #includes'
  echo "lint: include-what-you-use asks for the changes above" >&2
  exit 1
fi

# The README's list of packages is the one the install script uses.
tools/install_packages.sh --check-readme

echo "lint: clean"
