#!/usr/bin/env bash
# Runs tovik on every examples/*.in and shows each answer beside the one in
# the matching .expected file: the line tovik.out holds, or the report when
# the run stops; an example whose expected answer is a stop is marked as
# such. Ends non-zero when any answer differs.
#
#   examples/run.sh [TOVIK]    (default: build/program/tovik)
#
# TOVIK_EMULATOR, when set, runs a cross-built TOVIK (qemu-aarch64-static).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tovik=$(realpath "${1:-$here/../build/program/tovik}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
printf '%-16s %-34s %s\n' example answer expected
for input in "$here"/*.in; do
  name=$(basename "$input" .in)
  cp "$input" "$scratch/tovik.in"
  status=0
  report=$(cd "$scratch" && ${TOVIK_EMULATOR:-} "$tovik") || status=$?
  if ((status == 0)); then
    answer=$(tr -d '\r' <"$scratch/tovik.out")
  else
    answer=$(printf '%s' "$report" | tr -d '\r')
  fi
  expected=$(cat "$here/$name.expected")
  mark=''
  if [[ $answer != "$expected" ]]; then
    mark='  <-- differs'
    failed=1
  elif ((status != 0)); then
    # Some examples show a stop on purpose.
    mark='  (a stop, as expected)'
  fi
  printf '%-16s %-34s %s%s\n' "$name" "$answer" "$expected" "$mark"
done
exit "$failed"
