#!/bin/sh
# Fails when the manual page renders with any warning.
#
#   manual_test.sh GROFF MANUAL
set -eu
warnings=$("$1" -ww -z -man "$2" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
