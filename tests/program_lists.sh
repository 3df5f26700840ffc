#!/bin/sh
# Sourced by the tests that hold a list against the program's own: prints
# the program's codes (program_codes CODES_H, one number a line) and its
# report places (program_places PLACES_H, one SSSS:OOOO a line), sorted, as
# src/base/codes.h and src/base/places.h define them.

program_codes() {
  sed -n 's/^inline constexpr int kCode[A-Za-z]* = \([0-9]*\);.*/\1/p' "$1" |
    sort -u
}

program_places() {
  sed -n \
    's/^inline constexpr Place kPlace[A-Za-z]*{0x\([0-9A-F]*\), 0x\([0-9A-F]*\)};/\1:\2/p' \
    "$1" | sort -u
}
