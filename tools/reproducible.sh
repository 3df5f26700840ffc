#!/usr/bin/env bash
# Checks that the packages build the same to the byte: the Debian package
# of the program preset and the zip of the windows preset are each built
# twice, in two folders of different names, some seconds apart, and
# compared. SOURCE_DATE_EPOCH is left as the caller has it; unset, the
# build takes the time of the last commit. Prints each package's SHA-256.
#
#   tools/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/tovik_reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Builds `preset` without its tests in `folder` and packs it with
# `generator`; prints the package's path.
pack() {
  local preset=$1 generator=$2 folder=$3
  cmake -S . --preset "$preset" -B "$folder" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$folder" -j 2 >/dev/null
  (cd "$folder" && cpack -G "$generator" >/dev/null)
  ls "$folder"/tovik*."${generator,,}"
}

status=0
for build in program:DEB windows:ZIP; do
  preset=${build%%:*} generator=${build##*:}
  first=$(pack "$preset" "$generator" "$work/$preset-first")
  sleep 2
  second=$(pack "$preset" "$generator" "$work/second-$preset-build")
  sha256sum "$first" "$second" | sed "s|$work/||"
  if ! cmp -s "$first" "$second"; then
    echo "reproducible: the two $generator packages differ" >&2
    status=1
  fi
done
exit "$status"
