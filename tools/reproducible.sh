#!/usr/bin/env bash
# Checks that the packages build the same to the byte, whoever builds
# them: the Debian packages of the program and arm64-program presets and
# the zip of the windows preset are each built twice, in two folders of different names, some
# seconds apart, and compared. The first build runs under umask 0022 from a
# copy of the sources of modes 0644 and 0755; the second under umask 0002,
# from a copy whose files are group-writable, as an ordinary user's
# checkout is on Debian, and by another user (nobody, when this runs as
# root; otherwise the same user, which it says).
# SOURCE_DATE_EPOCH is left as the caller has it; unset, the build takes
# the time of the last commit. Prints each package's SHA-256.
#
#   tools/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/tovik_reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Each build takes the sources from a copy of its own, which the other
# user can read; the copies have no history, so the last commit's time is
# taken here.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
for copy in source second-source; do
  mkdir -p "$work/$copy"
  git ls-files -z | xargs -0 cp --parents -t "$work/$copy"
done
chmod -R u=rwX,go=rX "$work/source"
chmod -R ug=rwX,o=rX "$work/second-source"

# Runs a command as the other user, in a home of its own.
other_user=()
if [[ $(id -u) -eq 0 ]]; then
  mkdir -p "$work/home"
  chown nobody:nogroup "$work/home"
  other_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env HOME="$work/home")
else
  echo "reproducible: not root, so both builds are $(id -un)'s"
fi

# Builds `preset` without its tests from the sources in `source` into
# `folder` under `umask`, and packs it with `generator`, through the
# command that follows them when one does (the other user's); prints the
# package's path.
pack() {
  local preset=$1 generator=$2 source=$3 folder=$4 mask=$5
  shift 5
  mkdir -p "$folder"
  [[ $# -eq 0 ]] || chown nobody:nogroup "$folder"
  # shellcheck disable=SC2016 # the inner shell expands them
  "$@" bash -c 'umask "$5" && cd "$1" &&
    cmake -S . --preset "$2" -B "$3" -DBUILD_TESTING=OFF >/dev/null &&
    cmake --build "$3" -j 2 >/dev/null &&
    cd "$3" && cpack -G "$4" >/dev/null' \
    pack "$source" "$preset" "$folder" "$generator" "$mask"
  ls "$folder"/tovik*."${generator,,}"
}

status=0
for build in program:DEB arm64-program:DEB windows:ZIP; do
  preset=${build%%:*} generator=${build##*:}
  # The arm64 package needs arm64's musl, which only its own command
  # installs, as it adds an architecture to dpkg.
  if [[ $preset == arm64-* ]] && ! tools/install_packages.sh --installed arm64; then
    echo "reproducible: the arm64 package is not built: it needs arm64's" \
      "musl and cross compiler, which tools/install_packages.sh arm64 installs"
    continue
  fi
  first=$(pack "$preset" "$generator" "$work/source" "$work/$preset-first" 0022)
  sleep 2
  second=$(pack "$preset" "$generator" "$work/second-source" \
    "$work/second-$preset-build" 0002 "${other_user[@]}")
  sha256sum "$first" "$second" | sed "s|$work/||"
  if ! cmp -s "$first" "$second"; then
    echo "reproducible: the two $generator packages differ" >&2
    status=1
  fi
done
exit "$status"
