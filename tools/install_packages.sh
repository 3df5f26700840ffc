#!/usr/bin/env bash
# Installs the Debian packages that tovik's build and tests need and this
# machine lacks, and nothing else. The package lists are fetched first when
# they are empty, and once more when an install fails on old lists.
# Installing needs root, or sudo.
#
#   tools/install_packages.sh program  the program alone and its examples
#   tools/install_packages.sh windows  and the Windows program's zip
#   tools/install_packages.sh          and every test
#   tools/install_packages.sh ci       and what CI adds: lint, fuzzing,
#                                      coverage and the fresh-root check
#   tools/install_packages.sh bench    the program and valgrind, for
#                                      bench/run.sh
#   tools/install_packages.sh --check-readme
#                                      checks that README.md lists the same
#   tools/install_packages.sh --list program|windows|ci
#                                      prints what that command installs
set -euo pipefail
cd "$(dirname "$0")/.."

# The README lists these groups on lines of their own, word for word.
program=(cmake g++ make musl-tools groff-base)
windows_adds=(g++-mingw-w64-x86-64-posix strip-nondeterminism)
tests_add=(libgtest-dev valgrind groff-base file dpkg-dev lintian
  g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu
  qemu-user-static googletest g++-mingw-w64-x86-64-posix wine wine64
  fuse3 libfuse3-dev python3-cram strip-nondeterminism)
ci_adds=(git clang libclang-rt-dev llvm clang-format clang-tidy iwyu
  mmdebstrap shellcheck)

if [[ ${1:-} == --check-readme ]]; then
  readme_list() {
    sed -n "s/^ *$1: *//p" README.md
  }
  status=0
  for group in program "Windows zip adds" "tests add" "CI adds"; do
    case $group in
      program) listed=("${program[@]}") ;;
      'Windows zip adds') listed=("${windows_adds[@]}") ;;
      'tests add') listed=("${tests_add[@]}") ;;
      'CI adds') listed=("${ci_adds[@]}") ;;
    esac
    if [[ $(readme_list "$group") != "${listed[*]}" ]]; then
      echo "README.md: the '$group' packages differ from $0" >&2
      status=1
    fi
  done
  exit "$status"
fi
if [[ ${1:-} == --list && ${2:-} == program ]]; then
  printf '%s\n' "${program[@]}"
  exit 0
fi
if [[ ${1:-} == --list && ${2:-} == windows ]]; then
  printf '%s\n' "${program[@]}" "${windows_adds[@]}"
  exit 0
fi
if [[ ${1:-} == --list && ${2:-} == ci ]]; then
  printf '%s\n' "${program[@]}" "${tests_add[@]}" "${ci_adds[@]}"
  exit 0
fi

packages=("${program[@]}")
case ${1:-} in
  program) ;;
  windows) packages+=("${windows_adds[@]}") ;;
  '') packages+=("${tests_add[@]}") ;;
  ci) packages+=("${tests_add[@]}" "${ci_adds[@]}") ;;
  bench) packages+=(valgrind) ;;
  *)
    echo "usage: $0 [program | windows | ci | bench | --check-readme |" \
      "--list program|windows|ci]" >&2
    exit 2
    ;;
esac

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
