#!/usr/bin/env bash
# Prints the five commands that a newcomer pastes, one a line: the
# README's four, in its order (the one that builds and runs the examples,
# the one that builds and runs every test, the one that makes the arm64
# package and the one that makes the Windows zip), then doc/building.md's
# release build without musl. They
# are the ```sh blocks of one line that starts with
# tools/install_packages.sh or cmake --preset; CI and the fresh-root check
# run them from here, so that they cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints the commands of the markdown file $2, failing unless there are $1.
commands() {
  awk -v wanted="$1" '
    inside == 1 { line = $0; inside = 2; next }
    inside == 2 {
      if ($0 == "```" && line ~ /^(tools\/install_packages\.sh|cmake --preset) /) {
        print line
        found++
      }
      inside = 0
      next
    }
    /^```sh$/ { inside = 1 }
    END { if (found != wanted) exit 1 }
  ' "$2"
}
commands 4 README.md
commands 1 doc/building.md
