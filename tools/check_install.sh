#!/bin/sh
# Installs a build into a scratch prefix and packs it with cpack -G DEB, and
# fails unless both hold exactly bin/tovik and share/man/man1/tovik.1.
#   tools/check_install.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
printf '%s\n' ./bin/tovik ./share/man/man1/tovik.1 >"$scratch/expected"
diff "$scratch/expected" "$scratch/installed"

if command -v dpkg >/dev/null; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
  dpkg -c "$scratch"/package/*.deb | awk '$1 !~ /^d/ { print $6 }' | sort \
    >"$scratch/packed"
  printf '%s\n' ./usr/bin/tovik ./usr/share/man/man1/tovik.1 |
    diff - "$scratch/packed"
fi
