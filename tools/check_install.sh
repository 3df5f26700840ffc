#!/bin/sh
# Installs a build into a scratch prefix and, with PACKAGE ON, packs it with
# cpack -G DEB. Fails unless both hold exactly the program, its manual page,
# its copyright file and changelog (and, in a static build's package, its
# lintian overrides), or when lintian finds an error or a warning in the
# package.
#   tools/check_install.sh BUILD_DIR STATIC(ON|OFF) PACKAGE(ON|OFF)
set -eu
build=$1
static=$2
package=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
printf '%s\n' ./bin/tovik ./share/doc/tovik/changelog.gz \
  ./share/doc/tovik/copyright ./share/man/man1/tovik.1.gz >"$scratch/expected"
diff "$scratch/expected" "$scratch/installed"
[ "$package" = ON ] || exit 0

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
dpkg -c "$scratch"/package/*.deb | awk '$1 !~ /^d/ { print $6 }' | sort \
  >"$scratch/packed"
sed 's|^\./|./usr/|' "$scratch/expected" >"$scratch/expected_packed"
if [ "$static" = ON ]; then
  echo ./usr/share/lintian/overrides/tovik >>"$scratch/expected_packed"
  sort -o "$scratch/expected_packed" "$scratch/expected_packed"
fi
diff "$scratch/expected_packed" "$scratch/packed"

# lintian's own complaint that it runs as root, as CI runs it, is left out.
if ! lintian --fail-on error,warning "$scratch"/package/*.deb \
  2>"$scratch/lintian.log"; then
  grep -v 'running with root privileges' "$scratch/lintian.log" >&2 || true
  exit 1
fi
