#!/usr/bin/env bash
# Installs the Debian packages that tovik's build and tests need and this
# machine lacks, and nothing else. The package lists are fetched first when
# they are empty, and once more when an install fails on old lists.
# Installing needs root, or sudo.
#
#   tools/install_packages.sh          the build and every test
#   tools/install_packages.sh ci       and what CI adds: lint, fuzzing,
#                                      coverage and the fresh-root check
#   tools/install_packages.sh bench    and hyperfine, for bench/run.sh
#   tools/install_packages.sh --check-readme
#                                      checks that README.md lists the same
set -euo pipefail
cd "$(dirname "$0")/.."

# The README lists these two groups on lines of their own, word for word.
build_and_tests=(cmake g++ make libgtest-dev valgrind groff-base file dpkg-dev
  lintian musl-tools g++-aarch64-linux-gnu g++-s390x-linux-gnu
  g++-i686-linux-gnu qemu-user-static googletest g++-mingw-w64-x86-64-posix
  wine wine64)
ci_adds=(git clang libclang-rt-14-dev llvm clang-format clang-tidy iwyu
  mmdebstrap)

if [[ ${1:-} == --check-readme ]]; then
  readme_list() {
    sed -n "s/^ *$1: *//p" README.md
  }
  status=0
  if [[ $(readme_list 'build and tests') != "${build_and_tests[*]}" ]]; then
    echo "README.md: the 'build and tests' packages differ from $0" >&2
    status=1
  fi
  if [[ $(readme_list 'CI adds') != "${ci_adds[*]}" ]]; then
    echo "README.md: the 'CI adds' packages differ from $0" >&2
    status=1
  fi
  exit "$status"
fi

packages=("${build_and_tests[@]}")
if [[ ${1:-} == ci ]]; then
  packages+=("${ci_adds[@]}")
elif [[ ${1:-} == bench ]]; then
  packages+=(hyperfine)
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [ci | bench | --check-readme]" >&2
  exit 2
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
    grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} > 0)) || exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: installing ${missing[*]} needs root or sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "installing from Debian: ${missing[*]}"
apt_install() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}
if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
  "${as_root[@]}" apt-get update -q
fi
apt_install || { "${as_root[@]}" apt-get update -q && apt_install; }
