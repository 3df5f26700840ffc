#!/bin/sh
# Checks the mutant generator of the mutation check (tools/mutants.pl)
# against its fixture: the slips that each line must give, and the lines
# (comments, #include, static_assert, templates, operators, strings) that
# it must leave alone. Then has it check the list of known equivalent
# mutants (tests/mutants/equivalent.tsv): each line has its four fields,
# names a mutant that the generator still makes of today's code, and only
# once.
#   tests/mutants_test.sh SOURCE_DIR
set -eu
cd "$1"
perl tools/mutants.pl tests/mutants/fixture.cc | diff -u tests/mutants/fixture.expected -

perl tools/mutants.pl --equivalent tests/mutants/equivalent.tsv >/dev/null
