#!/usr/bin/env bash
# Builds and runs every test: the native builds (release, the musl binary
# that users get, debug with valgrind, and the sanitizers), then the cross
# builds for aarch64 (against glibc, and against musl, the arm64 binary
# that users get, where tools/install_packages.sh arm64 has installed
# arm64's musl), s390x and i686, and the Windows build under wine.
# Every build runs even when an earlier one fails. Each build's tests get a
# folder for temporary files of their own, which must be empty again when
# they end: what a test leaves there fails the build, and the folder goes,
# so that the caller's TMPDIR is as it was. It ends with one line a build
# (passed, failed, or not built and why, with the count of tests run and
# skipped), then the tests that were skipped, with their reasons, and exits
# non-zero when any build failed.
#
#   tools/test_all.sh [PRESET...]    (default: all of them, in that order)
set -uo pipefail
cd "$(dirname "$0")/.." || exit

presets=("$@")
if ((${#presets[@]} == 0)); then
  presets=(release musl debug asan aarch64 arm64-musl s390x i686 windows)
fi

# Gives "N run, M skipped" for the last test run of the build folder $1.
test_counts() {
  tools/skipped_tests.sh --count "$1"
}

temporary=$(mktemp -d "${TMPDIR:-/tmp}/tovik_tests.XXXXXX")
trap 'rm -rf "$temporary"' EXIT
# Tests that run the program as user 65534 need to reach their folders in it.
chmod 755 "$temporary"

failed=0
results=()
tested=()
for preset in "${presets[@]}"; do
  build=build/$preset
  echo "=== $preset: configure, build and test"
  # The arm64 binary needs arm64's own musl, which only the command that
  # makes its package installs, as it adds an architecture to dpkg.
  if [[ $preset == arm64-* ]] && ! tools/install_packages.sh --installed arm64; then
    results+=("$preset: not built: it needs arm64's musl and cross compiler, which tools/install_packages.sh arm64 installs")
    continue
  fi
  if ! cmake --preset "$preset"; then
    results+=("$preset: not built: the configure step failed (see above)")
    failed=1
  elif ! cmake --build --preset "$preset"; then
    results+=("$preset: not built: the build failed (see above)")
    failed=1
  elif ! TMPDIR=$temporary ctest --preset "$preset"; then
    results+=("$preset: failed, $(test_counts "$build")")
    tested+=("$build")
    failed=1
  else
    results+=("$preset: passed, $(test_counts "$build")")
    tested+=("$build")
  fi
  left=$(find "$temporary" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
  if [[ -n $left ]]; then
    results+=("$preset: failed: its tests left in TMPDIR: ${left//$'\n'/ }")
    failed=1
    chmod -R u+rwX "$temporary"
    rm -rf "${temporary:?}"/* "$temporary"/.[!.]*
  fi
done

echo "=== builds"
printf '%s\n' "${results[@]}"
if ((${#tested[@]} > 0)); then
  echo "=== skipped tests"
  tools/skipped_tests.sh "${tested[@]}" || failed=1
fi
exit "$failed"
