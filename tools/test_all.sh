#!/usr/bin/env bash
# Builds and runs every test: the native builds (release, the musl binary
# that users get, debug with valgrind, and the sanitizers), then the cross
# builds for aarch64, s390x and i686, and the Windows build under wine.
# Stops at the first build whose tests fail, and ends by listing the tests
# that were skipped, with their reasons.
#
#   tools/test_all.sh [PRESET...]    (default: all of them, in that order)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if ((${#presets[@]} == 0)); then
  presets=(release musl debug asan aarch64 s390x i686 windows)
fi
builds=()
for preset in "${presets[@]}"; do
  echo "=== cmake --workflow --preset $preset"
  cmake --workflow --preset "$preset"
  builds+=("build/$preset")
done
tools/skipped_tests.sh "${builds[@]}"
