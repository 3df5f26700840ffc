#!/bin/sh
# Fails when a place or a code that the program can stop with has no whole
# report spelled out in the whole-program tests, so that a new fatal check
# cannot land without a test that meets it; and when a report there names a
# place that the program lacks, or a place or a code listed below as one
# that no report can give.
#
#   reports_test.sh PLACES_H CODES_H TEST_SOURCE...
set -eu
# shellcheck disable=SC1091 # beside this script, checked on its own
. "$(dirname "$0")/program_lists.sh"
places_h=$1 codes_h=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# No report gives these, each for its reason.
cat >"$scratch/cannot_fail" <<'EOF'
0002:0007 halving the pick count divides by the constant 2
0002:000A one line of the answer never fills the output buffer
EOF
cat >"$scratch/never_reported" <<'EOF'
103 the fixed order of calls never closes a file that is not open
104 the fixed order of calls never reads a file not open for reading
105 the fixed order of calls never writes a file not open for writing
255 an interrupt prints no report: the tests check its status alone
EOF

grep -ohE 'Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}' "$@" |
  sort -u >"$scratch/spelled"
sed 's/.* at //' "$scratch/spelled" | sort -u >"$scratch/spelled_places"
sed 's/^Runtime error 0*\([0-9][0-9]*\) .*/\1/' "$scratch/spelled" |
  sort -u >"$scratch/spelled_codes"
program_places "$places_h" >"$scratch/places"
program_codes "$codes_h" >"$scratch/codes"
cut -d' ' -f1 "$scratch/cannot_fail" | sort >"$scratch/cannot_fail_places"
cut -d' ' -f1 "$scratch/never_reported" | sort >"$scratch/never_codes"

# Prints the lines of the sorted file $2 that the sorted file $3 lacks,
# each after $1.
lacking() {
  comm -23 "$scratch/$2" "$scratch/$3" | sed "s/^/$1 /"
}
{
  comm -23 "$scratch/places" "$scratch/cannot_fail_places" >"$scratch/needed"
  lacking "no whole-program test spells a report at" needed spelled_places
  comm -23 "$scratch/codes" "$scratch/never_codes" >"$scratch/needed"
  lacking "no whole-program test spells a report with the code" needed \
    spelled_codes
  lacking "a test spells a report at a place that the program lacks:" \
    spelled_places places
  comm -12 "$scratch/spelled_places" "$scratch/cannot_fail_places" |
    sed 's/^/a test spells a report at a place listed as one that cannot fail: /'
  comm -12 "$scratch/spelled_codes" "$scratch/never_codes" |
    sed 's/^/a test spells a report with a code listed as never reported: /'
} >"$scratch/findings"
if [ -s "$scratch/findings" ]; then
  cat "$scratch/findings" >&2
  exit 1
fi
