#!/bin/sh
# The writable segment of the musl binary, the solver's state in it, fits in
# the one page it starts in, which the loader's own data shares. A page more
# would cost every run a page fault, so this fails as soon as the data
# grows into a second one.
#
#   data_pages_test.sh READELF TOVIK
set -eu
# shellcheck disable=SC2046 # the two fields become $1 and $2
set -- $("$1" -lW "$2" | awk '$1 == "LOAD" && $7 ~ /W/ { print $3, $6 }')
start=$(($1)) end=$(($1 + $2))
echo "writable segment: $1 + $2 bytes, $((4096 - end % 4096)) left in its page"
[ $(((end - 1) / 4096 - start / 4096)) -eq 0 ]
