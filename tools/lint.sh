#!/usr/bin/env bash
# Checks the format (clang-format), runs clang-tidy and include-what-you-use
# over the C++ sources (src/, tests/, fuzz/ and bench/), shellcheck over
# every shell script, and checks that doc/building.md names the packages
# that tools/install_packages.sh installs, that every place names the
# version that CMakeLists.txt gives, and the subjects of the commits not yet
# upstream.
# Ends non-zero on any finding. clang-tidy and include-what-you-use read the
# compile commands of the fuzz preset, the one build that compiles every
# source but the Windows ones, with clang; clang-tidy reads the windows
# preset's for those.
set -euo pipefail
cd "$(dirname "$0")/.."

# The commands that the checks run, each with the Debian package that has
# it: tools/install_packages.sh ci installs them all.
missing=()
for command_and_package in python3:python3 clang-format:clang-format \
  clang-tidy:clang-tidy iwyu_tool:iwyu shellcheck:shellcheck clang++:clang \
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix; do
  command -v "${command_and_package%%:*}" >/dev/null ||
    missing+=("${command_and_package%%:*} (from Debian's ${command_and_package##*:})")
done
if ((${#missing[@]} > 0)); then
  echo "lint: needs ${missing[*]}: tools/install_packages.sh ci installs them" >&2
  exit 1
fi

# The mutation check's fixture is no code of the project's, but a text
# that its test reads.
mapfile -t all_sources < <(git ls-files 'src/*.cc' 'tests/*.cc' 'fuzz/*.cc' \
  'bench/*.cc' ':!tests/mutants/*')
mapfile -t headers < <(git ls-files 'src/*.h' 'src/*.inc')
mapfile -t windows_sources < <(git ls-files 'src/platform/windows*.cc' \
  tests/windows_fault_main.cc)
# The build machine's runs of the Windows fault build live only in the
# windows build's own project of tests/host, so no compile command of
# build/fuzz names them; they are checked with the names that the windows
# build gives them.
host_sources=(tests/windows_faults_test.cc)
host_names=(-DTOVIK_EMULATOR='"wine.sh"'
  -DTOVIK_FAULT_RUNS='"tovik_fault_runs.exe"')
# The program held to the baseline products is built by the musl preset
# alone, whose compile commands are g++'s; its two calls are checked by the
# format and by the build's warnings.
mapfile -t sources < <(printf '%s\n' "${all_sources[@]}" |
  grep -vxF "${windows_sources[@]/#/-e}" "${host_sources[@]/#/-e}" \
    -e tests/baseline_main.cc)

clang-format --dry-run --Werror "${all_sources[@]}" "${headers[@]}"

# The presets are written from tools/presets.py's table.
if ! python3 tools/presets.py | cmp -s - CMakePresets.json; then
  echo "lint: CMakePresets.json is not what tools/presets.py writes:" \
    "tools/presets.py > CMakePresets.json" >&2
  exit 1
fi

cmake --preset fuzz >/dev/null
printf '%s\n' "${sources[@]}" |
  xargs -P 2 -n 1 clang-tidy -p build/fuzz --quiet 2>/dev/null
clang-tidy -p build/fuzz --quiet "${host_names[@]/#/--extra-arg=}" \
  "${host_sources[@]}" 2>/dev/null

# Every file includes what it uses, and nothing more. The test helpers under
# src/testing/ are headers only, so they are checked through the tests that
# include them. iwyu_tool runs in the build folder: the mapping needs its
# full path.
iwyu_log=$(mktemp)
trap 'rm -f "$iwyu_log"' EXIT
iwyu_tool -p build/fuzz -j 2 "${sources[@]}" -- \
  -Xiwyu --mapping_file="$PWD/tools/iwyu.imp" -Xiwyu --no_fwd_decls \
  -Xiwyu --cxx17ns -Xiwyu --check_also='*/src/testing/*' >"$iwyu_log" 2>&1
for file in "${host_sources[@]}"; do
  include-what-you-use -std=c++20 -Isrc "${host_names[@]}" \
    -Xiwyu --mapping_file="$PWD/tools/iwyu.imp" -Xiwyu --no_fwd_decls \
    -Xiwyu --cxx17ns -Xiwyu --check_also='*/src/testing/*' "$file" \
    >>"$iwyu_log" 2>&1
done
if grep -qE 'full include-list|error:|warning:' "$iwyu_log"; then
  grep -v '^$' "$iwyu_log" | grep -v 'has correct #includes'
  echo "lint: include-what-you-use asks for the changes above" >&2
  exit 1
fi

# The Windows sources, as the windows build compiles them. clang finds
# mingw-w64's C headers for that target by itself, but not the C++ headers
# of its posix compiler, which the compiler names. include-what-you-use is
# left out here: it would take <windows.h> apart into the private headers
# that Windows code never includes.
cmake --preset windows >/dev/null
mingw_args=(--extra-arg=--target=x86_64-w64-mingw32
  --extra-arg=-Wno-ignored-optimization-argument)
while read -r dir; do
  mingw_args+=("--extra-arg=-isystem$dir")
done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v - </dev/null 2>&1 |
  sed -n '/<\.\.\.> search starts/,/End of search/{/^ .*c++/p}')
clang-tidy -p build/windows --quiet "${mingw_args[@]}" \
  "${windows_sources[@]}" 2>/dev/null

# The layer rule, for the tests beside each module too: a file of a layer
# includes its own layer, the one below it and base/, and a test the test
# helpers too.
declare -A layer_below=([solver]=textio [textio]=platform [platform]=base
  [base]=base)
layer_faults=0
while read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  allowed="$layer|${layer_below[$layer]}|base"
  [[ $file == *_test.cc ]] && allowed+="|testing"
  if grep -n '^#include "' "$file" | grep -vE "^[0-9]+:#include \"($allowed)/"; then
    echo "lint: $file includes past the layer below its own" >&2
    layer_faults=1
  fi
done < <(git ls-files 'src/base/*' 'src/platform/*' 'src/textio/*' \
  'src/solver/*')
((layer_faults == 0)) || exit 1

# Every shell script: each tracked file whose first line runs a shell, and
# the wine wrapper that CMake writes from its template.
mapfile -t scripts < <(git ls-files | while read -r file; do
  head -n 1 "$file" 2>/dev/null | grep -qE '^#!.*\b(ba)?sh\b' &&
    echo "$file"
done)
shellcheck "${scripts[@]}"
shellcheck --shell=sh cmake/wine.sh.in

# The version is written once, in CMakeLists.txt; every other place that
# names it, and the newest release of CHANGELOG.md, must say the same.
version=$(sed -n 's/^project(tovik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
newest=$(sed -n 's/^## \([0-9][0-9.]*\) .*/\1/p' CHANGELOG.md | head -n 1)
if [[ $newest != "$version" ]]; then
  echo "lint: CHANGELOG.md's newest release is $newest, not $version" >&2
  exit 1
fi
if stray=$(git grep -nE 'tovik[ _(-]+"?[0-9]+\.[0-9]+\.[0-9]+' -- \
  ':!CHANGELOG.md' | grep -vF -e "tovik $version" -e "tovik_$version" \
  -e "tovik-$version" -e "tovik ($version)"); then
  printf '%s\n' "$stray"
  echo "lint: the lines above name another version than $version" >&2
  exit 1
fi

# doc/building.md's lists of packages are the ones the install script uses.
tools/install_packages.sh --check-docs

# Each commit not yet upstream (the last 20 where there is no upstream,
# from faf6d46 on, where the rule began) has a subject of one change, of 72
# characters at most: "; " joins two.
if upstream=$(git rev-parse -q --verify '@{upstream}' 2>/dev/null); then
  range=("$upstream..HEAD")
elif git rev-parse -q --verify faf6d46 >/dev/null; then
  range=(-20 HEAD ^faf6d46)
else
  range=(-20 HEAD)
fi
if subjects=$(git log --format='%h %s' "${range[@]}" |
  awk '{ subject = substr($0, index($0, " ") + 1) }
    length(subject) > 72 || subject ~ /; / { print }' | grep .); then
  printf '%s\n' "$subjects"
  echo "lint: the commits above need a subject of one change, 72 characters" \
    "at most" >&2
  exit 1
fi

echo "lint: clean"
