#!/usr/bin/env bash
# Prints the README's three commands, one a line: the one that builds and
# runs the examples, the one that builds and runs every test, and the one
# that makes the Windows zip. They are the first lines of the README's first
# three ```sh blocks; CI and the fresh-root check run them from here, so
# that they cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."

awk '
  inside { print; inside = 0; if (++found == 3) exit; next }
  /^```sh$/ { inside = 1 }
  END { if (found < 3) exit 1 }
' README.md
