#!/bin/sh
# Fails when the manual page renders with any warning, or when its lists of
# codes and report places are not the program's own: every place of
# src/base/places.h, and every code of src/base/codes.h but the three mode
# errors (103 to 105), which the program's fixed order of calls never
# meets.
#
#   manual_test.sh GROFF MANUAL CODES_H PLACES_H
set -eu
# shellcheck disable=SC1091 # beside this script, checked on its own
. "$(dirname "$0")/program_lists.sh"
groff=$1 manual=$2 codes_h=$3 places_h=$4
status=0

warnings=$("$groff" -ww -z -man "$manual" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  status=1
fi

# Prints the words of the .B and .BR lines that stand after a .TP in the
# section SECTION, up to LAST (a line of the section that ends the list).
listed() {
  awk -v section="$1" -v last="$2" '
    /^\.SH / { inside = ($0 == ".SH " section); next }
    inside && $0 ~ last { inside = 0 }
    inside && previous == ".TP" && /^\.BR? / {
      for (i = 2; i <= NF; i++) if ($i ~ /^[0-9A-F:]+$/) print $i
    }
    { previous = $0 }
  ' "$manual" | sort -u
}

# Prints what differs between the manual's list ($2) and the program's ($3)
# of the things named $1.
compare() {
  printf '%s\n' "$2" >"$scratch/manual"
  printf '%s\n' "$3" >"$scratch/program"
  if ! differences=$(diff -u "$scratch/manual" "$scratch/program"); then
    echo "manual: its $1 differ from the program's (- manual, + program):"
    printf '%s\n' "$differences" | sed -n 's/^[-+][^-+]/  &/p'
    status=1
  fi
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

compare codes "$(listed "EXIT STATUS" "^The codes above")" \
  "$(program_codes "$codes_h" | grep -vx -e 103 -e 104 -e 105)"
compare places "$(listed "REPORT PLACES" "^\\.SH")" \
  "$(program_places "$places_h")"

exit "$status"
