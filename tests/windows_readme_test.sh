#!/bin/sh
# Runs the Windows README's examples under wine's Command Prompt: each line
# "  C:\tovik> COMMAND" is a command, and the indented lines after it, up
# to a blank line or the next command, are what it must print. The
# commands run in the README's order, in one batch file, in a folder that
# holds what the zip does: tovik.exe and the example tovik.in. Lines are
# compared without their CR, as a console shows them.
#
#   windows_readme_test.sh WINE_SH README TOVIK_EXE EXAMPLE_IN WORK
set -eu
wine_sh=$1 readme=$2 binary=$3 example=$4 work=$5

rm -rf "$work"
mkdir -p "$work"
cp "$binary" "$work/tovik.exe"
cp "$example" "$work/tovik.in"
tr -d '\r' <"$readme" | awk -v batch="$work/readme.bat" \
  -v expected="$work/expected" '
  BEGIN { print "@echo off\r" >batch }
  /^  C:\\tovik> / {
    print substr($0, length("  C:\\tovik> ") + 1) "\r" >batch
    inside = 1
    next
  }
  /^$/ { inside = 0 }
  inside && /^  / { print substr($0, 3) >expected }
'
(cd "$work" && "$wine_sh" cmd /c readme.bat </dev/null) | tr -d '\r' \
  >"$work/printed"
diff -u "$work/expected" "$work/printed"
