#!/bin/sh
# Installs a build into a scratch prefix and packs it with cpack. Fails
# unless both hold exactly the files they should, or when lintian finds an
# error or a warning in a Debian package.
#   tests/install_test.sh BUILD_DIR STATIC(ON|OFF) PACKAGE(DEB|ZIP|OFF)
# DEB: the program, its manual page, its copyright file and changelog (and,
# in a static build's package, its lintian overrides). ZIP: tovik.exe, the
# README, the licence and the manual as plain text, in one folder. OFF: the
# Linux install, and no package.
set -eu
build=$1
static=$2
package=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
if [ "$package" = ZIP ]; then
  printf '%s\n' ./LICENSE ./README.md ./tovik.exe ./tovik.txt
else
  printf '%s\n' ./bin/tovik ./share/doc/tovik/changelog.gz \
    ./share/doc/tovik/copyright ./share/man/man1/tovik.1.gz
fi >"$scratch/expected"
diff "$scratch/expected" "$scratch/installed"

case $package in
  ZIP)
    cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/package" \
      >/dev/null
    zip=$(ls "$scratch"/package/*.zip)
    folder=$(basename "$zip" .zip)
    (cd "$scratch" && cmake -E tar tf "$zip") | grep -v '/$' | sort \
      >"$scratch/packed"
    sed "s|^\./|$folder/|" "$scratch/expected" >"$scratch/expected_packed"
    diff "$scratch/expected_packed" "$scratch/packed"
    ;;
  DEB)
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" \
      >/dev/null
    dpkg -c "$scratch"/package/*.deb | awk '$1 !~ /^d/ { print $6 }' | sort \
      >"$scratch/packed"
    sed 's|^\./|./usr/|' "$scratch/expected" >"$scratch/expected_packed"
    if [ "$static" = ON ]; then
      echo ./usr/share/lintian/overrides/tovik >>"$scratch/expected_packed"
      sort -o "$scratch/expected_packed" "$scratch/expected_packed"
    fi
    diff "$scratch/expected_packed" "$scratch/packed"

    # lintian's own complaint that it runs as root, as CI runs it, is left
    # out.
    if ! lintian --fail-on error,warning "$scratch"/package/*.deb \
      2>"$scratch/lintian.log"; then
      grep -v 'running with root privileges' "$scratch/lintian.log" >&2 || true
      exit 1
    fi
    ;;
esac
