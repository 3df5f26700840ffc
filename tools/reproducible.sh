#!/usr/bin/env bash
# Checks that the packages build the same to the byte, whoever builds
# them: the Debian package of the program preset and the zip of the windows
# preset are each built twice, in two folders of different names, some
# seconds apart, the second time by another user (nobody, when this runs
# as root; otherwise the same user, which it says), and compared.
# SOURCE_DATE_EPOCH is left as the caller has it; unset, the build takes
# the time of the last commit. Prints each package's SHA-256.
#
#   tools/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/tovik_reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Both builds take the sources from one copy, which the other user can
# read; the copy has no history, so the last commit's time is taken here.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
mkdir -p "$work/source"
git ls-files -z | xargs -0 cp --parents -t "$work/source"
chmod -R a+rX "$work/source"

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

# Builds `preset` without its tests in `folder` and packs it with
# `generator`, through the command that follows them when one does (the
# other user's); prints the package's path.
pack() {
  local preset=$1 generator=$2 folder=$3
  shift 3
  mkdir -p "$folder"
  [[ $# -eq 0 ]] || chown nobody:nogroup "$folder"
  # shellcheck disable=SC2016 # the inner shell expands them
  "$@" bash -c 'cd "$1" &&
    cmake -S . --preset "$2" -B "$3" -DBUILD_TESTING=OFF >/dev/null &&
    cmake --build "$3" -j 2 >/dev/null &&
    cd "$3" && cpack -G "$4" >/dev/null' \
    pack "$work/source" "$preset" "$folder" "$generator"
  ls "$folder"/tovik*."${generator,,}"
}

status=0
for build in program:DEB windows:ZIP; do
  preset=${build%%:*} generator=${build##*:}
  first=$(pack "$preset" "$generator" "$work/$preset-first")
  sleep 2
  second=$(pack "$preset" "$generator" "$work/second-$preset-build" \
    "${other_user[@]}")
  sha256sum "$first" "$second" | sed "s|$work/||"
  if ! cmp -s "$first" "$second"; then
    echo "reproducible: the two $generator packages differ" >&2
    status=1
  fi
done
exit "$status"
