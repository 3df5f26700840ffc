#!/bin/sh
# Fails unless the Linux binary is static: it has no program interpreter.
#
#   static_test.sh READELF TOVIK
set -eu
if "$1" -lW "$2" | grep -q INTERP; then
  echo "$2 asks for a program interpreter"
  exit 1
fi
