#!/bin/sh
# The writable segment of the musl binary, the solver's state in it, spans
# two pages: the one it starts in, which the loader's own data shares, and
# one more. Every page beyond them would cost each run a page fault.
#
#   data_pages_test.sh READELF TOVIK
set -eu
set -- $("$1" -lW "$2" | awk '$1 == "LOAD" && $7 ~ /W/ { print $3, $6 }')
start=$(($1)) end=$(($1 + $2))
echo "writable segment: $1 + $2 bytes"
[ $(((end - 1) / 4096 - start / 4096)) -le 1 ]
