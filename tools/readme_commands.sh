#!/usr/bin/env bash
# Prints the README's first two commands, one a line: the one that builds
# and runs the examples, then the one that builds and runs every test. They
# are the first lines of the README's first two ```sh blocks; CI and the
# fresh-root check run them from here, so that they cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."

awk '
  inside { print; inside = 0; if (++found == 2) exit; next }
  /^```sh$/ { inside = 1 }
  END { if (found < 2) exit 1 }
' README.md
