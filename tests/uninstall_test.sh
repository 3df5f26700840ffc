#!/bin/sh
# Checks the README's undo of an install: installs a build into a scratch
# prefix, packs it with cpack as a user who also wants the package would
# (which rewrites the build folder's install_manifest.txt), then undoes the
# install. Fails unless the prefix is left empty and nothing outside it,
# the build folder and a look-alike tree beside the prefix among them,
# has changed.
#   tests/uninstall_test.sh BUILD_DIR PACKAGE(DEB|ZIP|OFF)
set -eu
build=$(cd "$1" && pwd)
package=$2
tools=$(cd "$(dirname "$0")/../tools" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
if [ "$package" != OFF ]; then
  cpack --config "$build/CPackConfig.cmake" -G "$package" \
    -B "$scratch/package" >/dev/null
fi

# Files with the installed names, outside the prefix, must stay.
(cd "$scratch/prefix" && find . ! -type d) | while read -r file; do
  mkdir -p "$(dirname "$scratch/beside/$file")"
  echo "not tovik's" >"$scratch/beside/$file"
done

# The files outside the prefix: those beside it and the package's, with
# each one's size and time, and the build folder's. While this test runs,
# other tests write into the build folder (ctest's logs, wine's prefix,
# coverage profiles), and every install, the undo's own scratch one too,
# writes its install_manifest.txt, which nothing reads any more; so there
# the check is that no file of the build's has gone.
outside() {
  find "$scratch/beside" "$scratch/package" ! -type d \
    -printf '%p %s %T@\n' 2>/dev/null | sort
}
find "$build" ! -type d ! -name 'install_manifest*.txt' \
  ! -path '*/Testing/*' ! -path "$build/wine/*" ! -name '*.profraw' \
  >"$scratch/build_files"
outside >"$scratch/before"

"$tools/uninstall.sh" "$scratch/prefix" "$build" >/dev/null

left=$(cd "$scratch/prefix" && find . -mindepth 1)
if [ -n "$left" ]; then
  echo "the undo left these in the prefix:" >&2
  echo "$left" >&2
  exit 1
fi
outside >"$scratch/after"
if ! diff "$scratch/before" "$scratch/after" >&2; then
  echo "the undo changed what lies outside the prefix (above)" >&2
  exit 1
fi
gone=$(while read -r file; do [ -e "$file" ] || echo "$file"; done \
  <"$scratch/build_files")
if [ -n "$gone" ]; then
  echo "the undo removed these from the build folder:" >&2
  echo "$gone" >&2
  exit 1
fi
