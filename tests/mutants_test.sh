#!/bin/sh
# Checks the mutant generator of the mutation check (tools/mutants.pl)
# against its fixture: the slips that each line must give, and the lines
# (comments, #include, static_assert, templates, operators, strings) that
# it must leave alone. Then checks the list of known equivalent mutants
# (tests/mutants/equivalent.tsv): each line has its four fields, names a
# mutant that the generator still makes of today's code, and only once.
#   tests/mutants_test.sh SOURCE_DIR
set -eu
cd "$1"
perl tools/mutants.pl tests/mutants/fixture.cc | diff -u tests/mutants/fixture.expected -

list=tests/mutants/equivalent.tsv
# shellcheck disable=SC2046 # the list's files, each a word
perl tools/mutants.pl $(grep -v -e '^#' -e '^$' "$list" | cut -f1 | sort -u) |
  awk -F'\t' -v list="$list" '
    {
      mutated = $5
      sub(/^ +/, "", mutated)
      made[$1 "\t" $3 "\t" mutated] = 1
    }
    END {
      failed = 0
      while ((getline row <list) > 0) {
        ++number
        if (row ~ /^#/ || row == "") continue
        fields = split(row, f, "\t")
        key = f[1] "\t" f[2] "\t" f[3]
        if (fields != 4 || f[4] == "") {
          printf "%s:%d: not FILE, KIND, LINE and WHY: %s\n", list, number, row
          failed = 1
        } else if (!(key in made)) {
          printf "%s:%d: no such mutant today: %s\n", list, number, row
          failed = 1
        } else if (key in seen) {
          printf "%s:%d: listed before, on line %d: %s\n", list, number,
            seen[key], row
          failed = 1
        }
        seen[key] = number
      }
      exit failed
    }'
