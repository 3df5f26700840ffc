#!/bin/sh
# Fails when the Windows binary needs a DLL beyond the system's own
# (KERNEL32.dll and msvcrt.dll).
#
#   windows_dlls_test.sh OBJDUMP TOVIK_EXE
set -eu
others=$("$1" -p "$2" | awk '/DLL Name:/ { print $3 }' |
  grep -vix -e KERNEL32.dll -e msvcrt.dll || true)
if [ -n "$others" ]; then
  echo "$2 needs: $others"
  exit 1
fi
