#!/usr/bin/env bash
# Prints the README's four commands, one a line, in the README's order:
# the one that builds and runs the examples, the one that builds and runs
# every test, the release build without musl, and the one that makes the
# Windows zip. They are the ```sh blocks of one line that starts with
# tools/install_packages.sh or cmake --preset; CI and the fresh-root check
# run them from here, so that they cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."

awk '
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
  END { if (found != 4) exit 1 }
' README.md
