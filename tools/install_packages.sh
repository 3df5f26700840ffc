#!/usr/bin/env bash
# Installs the Debian packages that tovik's build and tests need and this
# machine lacks, and nothing else. The package lists are fetched first when
# there are none, and once more when an install fails because they are old
# (a package that they do not name, or a download that they no longer
# match). While another package manager holds apt's locks, as unattended
# upgrades do on a fresh machine, it waits, 10 minutes at most. Installing
# needs root, or sudo.
#
#   tools/install_packages.sh program  the program alone and its examples
#   tools/install_packages.sh windows  and the Windows program's zip
#   tools/install_packages.sh arm64    and the arm64 program's package:
#                                      this adds the arm64 architecture
#                                      to dpkg, for arm64's musl, and
#                                      says so first
#   tools/install_packages.sh          and every test
#   tools/install_packages.sh ci       and what CI adds: lint, fuzzing,
#                                      coverage and the fresh-root check
#   tools/install_packages.sh bench    the program and valgrind, for
#                                      bench/run.sh
#   tools/install_packages.sh --check-docs
#                                      checks that doc/building.md lists
#                                      the same
#   tools/install_packages.sh --list [GROUP]
#                                      prints what that command installs
#   tools/install_packages.sh --installed [GROUP]
#                                      installs nothing, and exits 0 when
#                                      every package of that command is
#                                      installed, 1 when one is missing
set -euo pipefail
cd "$(dirname "$0")/.."

# doc/building.md lists these groups on lines of their own, word for word.
program=(cmake g++ make musl-tools groff-base strip-nondeterminism)
windows_adds=(g++-mingw-w64-x86-64-posix)
arm64_adds=(g++-aarch64-linux-gnu musl-dev:arm64)
tests_add=(libgtest-dev valgrind groff-base file dpkg-dev lintian
  g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu
  qemu-user-static googletest g++-mingw-w64-x86-64-posix wine wine64
  fuse3 libfuse3-dev python3-cram strace)
ci_adds=(git clang libclang-rt-dev llvm clang-format clang-tidy iwyu
  mmdebstrap shellcheck python3)

if [[ ${1:-} == --check-docs ]]; then
  docs_list() {
    sed -n "s/^ *$1: *//p" doc/building.md
  }
  status=0
  for group in program "Windows zip adds" "arm64 package adds" "tests add" \
    "CI adds"; do
    case $group in
      program) listed=("${program[@]}") ;;
      'Windows zip adds') listed=("${windows_adds[@]}") ;;
      'arm64 package adds') listed=("${arm64_adds[@]}") ;;
      'tests add') listed=("${tests_add[@]}") ;;
      'CI adds') listed=("${ci_adds[@]}") ;;
    esac
    if [[ $(docs_list "$group") != "${listed[*]}" ]]; then
      echo "doc/building.md: the '$group' packages differ from $0" >&2
      status=1
    fi
  done
  exit "$status"
fi
# One group of packages for every command: what it installs, what --list
# prints and what --installed looks for.
mode=install
case ${1:-} in
  --list | --installed) mode=${1#--} && shift ;;
esac
packages=("${program[@]}")
case ${1:-} in
  program) ;;
  windows) packages+=("${windows_adds[@]}") ;;
  arm64) packages+=("${arm64_adds[@]}") ;;
  '') packages+=("${tests_add[@]}") ;;
  ci) packages+=("${tests_add[@]}" "${ci_adds[@]}") ;;
  bench) packages+=(valgrind) ;;
  *)
    echo "usage: $0 [--list | --installed] [program | windows | arm64 |" \
      "ci | bench] | --check-docs" >&2
    exit 2
    ;;
esac
if [[ $mode == list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
    grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} > 0)) || exit 0
[[ $mode == install ]] || exit 1

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: installing ${missing[*]} needs root or sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi

log=$(mktemp "${TMPDIR:-/tmp}/tovik_apt.XXXXXX")
trap 'rm -f "$log"' EXIT
wait_limit=600
deadline=$((SECONDS + wait_limit))
# What apt says while another package manager holds one of its locks:
# that it waits for it, and that it could not get it; and what it says when
# its lists are older than the mirror. Its messages are read in English.
lock_wait='^Waiting for cache lock'
lock_failed='^E: (Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock)'
lists_old='^E: (Unable to locate package|Package .* has no installation candidate|Unable to fetch some archives|Failed to fetch)'
said_waiting=0
remaining() { echo $((deadline > SECONDS ? deadline - SECONDS : 0)); }

# Runs apt-get with the arguments given, as root, showing its output as it
# comes and keeping it in $log. apt waits for dpkg's lock itself, to the
# deadline; for its other locks, which it does not wait for, the command is
# run again every 5 seconds until the deadline. The wait is said once, in
# place of apt's own lines about the lock. Gives apt-get's status.
run_apt() {
  local status
  while true; do
    set +e
    "${as_root[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -q -o "DPkg::Lock::Timeout=$(remaining)" "$@" 2>&1 |
      tee "$log" |
      awk -v said="$said_waiting" -v lock="$lock_wait|$lock_failed" \
        -v minutes=$((wait_limit / 60)) '
        $0 ~ lock {
          if (!said++) printf "another package manager is running; " \
            "waiting for it, %d minutes at most\n", minutes
          fflush()
          next
        }
        { print; fflush() }'
    status=${PIPESTATUS[0]}
    set -e
    if grep -qE "$lock_wait|$lock_failed" "$log"; then
      said_waiting=1
    fi
    ((status != 0)) && grep -qE "$lock_failed" "$log" || return "$status"
    if ((SECONDS + 5 >= deadline)); then
      grep -E "$lock_failed" "$log" >&2
      return "$status"
    fi
    sleep 5
  done
}

# A package of another architecture, as arm64's musl is, needs dpkg to
# know that architecture. That changes the machine for good, as apt
# fetches its package lists at every update from then on, so it is said
# first; the lists then need fetching.
fetch_lists=0
for package in "${missing[@]}"; do
  [[ $package == *:* ]] || continue
  architecture=${package##*:}
  dpkg --print-foreign-architectures | grep -qxF "$architecture" && continue
  echo "adding the $architecture architecture to dpkg, for $package: from" \
    "now on apt fetches $architecture's package lists at every update too" \
    "(sudo dpkg --remove-architecture $architecture undoes it once no" \
    "$architecture package is left)"
  "${as_root[@]}" dpkg --add-architecture "$architecture"
  fetch_lists=1
done

echo "installing from Debian: ${missing[*]}"
lists=/var/lib/apt/lists
eval "$(apt-config shell lists Dir::State::lists/d)"
if ((fetch_lists)) || ! compgen -G "${lists%/}/*_Packages*" >/dev/null; then
  run_apt update
fi
install=(install -y --no-install-recommends "${missing[@]}")
status=0
run_apt "${install[@]}" || status=$?
if ((status != 0)); then
  grep -qE "$lists_old" "$log" || exit "$status"
  echo "the package lists are older than the mirror: fetching them again"
  run_apt update
  run_apt "${install[@]}"
fi
