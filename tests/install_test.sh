#!/bin/sh
# Installs a build into a scratch prefix and packs it with cpack. Fails
# unless both hold exactly the files they should, or when lintian finds an
# error or a warning in a Debian package.
#   tests/install_test.sh BUILD_DIR STATIC(ON|OFF) PACKAGE(DEB|ZIP|OFF)
# DEB: the program, stripped, its manual page, its copyright file, changelog
# and examples (and, in a static build's package, its lintian overrides),
# with folders and the program of mode 0755 and every other file, and each
# member of its ar, of 0644. ZIP: tovik.exe, the Windows README, the licence
# and the manual as CR LF text, and an example tovik.in, in one folder. OFF:
# the Linux install, and no package.
set -eu
# Debian gives an ordinary user umask 0002; the packages' modes must not
# follow it.
umask 0002
build=$1
static=$2
package=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
examples=$(cd "$(dirname "$0")/../examples" && ls ./*.in ./*.expected)
if [ "$package" = ZIP ]; then
  printf '%s\n' ./LICENSE.txt ./README.txt ./tovik.exe ./tovik.in ./tovik.txt
else
  printf '%s\n' ./bin/tovik ./share/doc/tovik/changelog.gz \
    ./share/doc/tovik/copyright ./share/man/man1/tovik.1.gz
  # shellcheck disable=SC2086 # one name a word
  printf '%s\n' $examples | sed 's|^\./|./share/doc/tovik/examples/|'
fi | sort >"$scratch/expected"
diff "$scratch/expected" "$scratch/installed"

# The installed binary is stripped, as the package's is, without --strip.
if [ "$package" != ZIP ] && file "$scratch/prefix/bin/tovik" |
  grep -q 'not stripped'; then
  echo "the installed binary is not stripped" >&2
  exit 1
fi

# Every text file of the Windows zip has CR LF line ends only.
if [ "$package" = ZIP ]; then
  for text in LICENSE.txt README.txt tovik.in tovik.txt; do
    # shellcheck disable=SC2094 # the file is only read, twice
    if tr -d '\r' <"$scratch/prefix/$text" | cmp -s - "$scratch/prefix/$text" ||
      [ "$(tr -cd '\n' <"$scratch/prefix/$text" | wc -c)" != \
        "$(tr -cd '\r' <"$scratch/prefix/$text" | wc -c)" ]; then
      echo "$text does not have CR LF line ends throughout" >&2
      exit 1
    fi
  done
fi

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
    cmake -E tar tvf "$zip" | awk '
      { want = $NF ~ /\.exe$/ ? "-rwxr-xr-x" : "-rw-r--r--" }
      $1 != want { print "packed as " $1 ", not " want ": " $NF; bad = 1 }
      END { exit bad }' >&2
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
    dpkg -c "$scratch"/package/*.deb | awk '
      { want = $1 ~ /^d/ ? "drwxr-xr-x" : $6 == "./usr/bin/tovik" ? \
          "-rwxr-xr-x" : "-rw-r--r--" }
      $1 != want { print "packed as " $1 ", not " want ": " $6; bad = 1 }
      END { exit bad }' >&2
    ar tv "$scratch"/package/*.deb | awk '
      $1 != "rw-r--r--" { print "the ar holds " $NF " as " $1; bad = 1 }
      END { exit bad }' >&2

    # lintian's own complaint that it runs as root, as CI runs it, is left
    # out.
    if ! TMPDIR=$scratch lintian --fail-on error,warning \
      "$scratch"/package/*.deb \
      2>"$scratch/lintian.log"; then
      grep -v 'running with root privileges' "$scratch/lintian.log" >&2 || true
      exit 1
    fi
    ;;
esac
