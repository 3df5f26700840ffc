#!/bin/sh
# Undoes `cmake --install BUILD_DIR --prefix PREFIX`: removes from PREFIX
# each file that the install puts there, then each folder of the install's
# that this leaves empty, and touches nothing outside PREFIX.
#
#   tools/uninstall.sh PREFIX [BUILD_DIR]    (default: build/program)
#
# The list of files comes from the install rules themselves, by installing
# the same build into a scratch folder, and not from the build folder's
# install_manifest.txt: cpack rewrites that file with the paths of its own
# package, which an undo by the manifest would then delete.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  echo "usage: $0 PREFIX [BUILD_DIR]" >&2
  exit 2
fi
prefix=$1
build=${2:-build/program}
if [ ! -d "$prefix" ]; then
  echo "$0: $prefix is not a folder" >&2
  exit 1
fi
prefix=$(cd "$prefix" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# DESTDIR would send the scratch install somewhere else.
env -u DESTDIR cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

# Files first, then folders, deepest first: a folder goes only when empty,
# so one that holds anything else of the user's stays.
removed=0
cd "$scratch/prefix"
for file in $(find . ! -type d | sort); do
  if [ -f "$prefix/$file" ] || [ -L "$prefix/$file" ]; then
    rm -f "$prefix/$file"
    removed=$((removed + 1))
  fi
done
for folder in $(find . -mindepth 1 -type d | sort -r); do
  rmdir "$prefix/$folder" 2>/dev/null || true
done
echo "removed $removed files of tovik's from $prefix"
