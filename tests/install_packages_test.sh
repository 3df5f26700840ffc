#!/bin/sh
# Checks how tools/install_packages.sh meets a busy package manager, old
# package lists, a sudo that cannot ask for a password and a package of an
# architecture that dpkg does not know yet, with apt-get, dpkg, sudo, id,
# dpkg-query, apt-config and sleep stood in for by scripts that play one
# case each. The installer runs as an ordinary user who lacks one package,
# cmake unless the case names another, and each case holds the calls made
# to apt-get and dpkg, what the installer printed and its status.
#   tests/install_packages_test.sh TOOLS_DIR
set -eu
installer=$(cd "$1" && pwd)/install_packages.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/lists"

# apt-get plays the case's outcomes in turn, one file each in the folder
# $CASE: its status on the first line, then what it prints. Its calls go to
# $CASE/calls, with the lock's timeout in seconds written as N.
cat >"$scratch/bin/apt-get" <<'EOF'
#!/bin/sh
n=$(($(cat "$CASE/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$CASE/count"
echo "apt-get $* LC_ALL=$LC_ALL" |
  sed 's/Timeout=[0-9][0-9]*/Timeout=N/' >>"$CASE/calls"
tail -n +2 "$CASE/$n"
exit "$(head -n 1 "$CASE/$n")"
EOF
cat >"$scratch/bin/sudo" <<'EOF'
#!/bin/sh
if [ -e "$CASE/no_terminal" ]; then
  echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
  exit 1
fi
exec "$@"
EOF
printf '#!/bin/sh\necho 1000\n' >"$scratch/bin/id"
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/bin/sh
[ "$3" != "$(cat "$CASE/missing" 2>/dev/null || echo cmake)" ] &&
  echo "install ok installed"
EOF
# dpkg knows the architectures of $CASE/architectures, and adds to them.
cat >"$scratch/bin/dpkg" <<'EOF'
#!/bin/sh
case $1 in
  --print-foreign-architectures) cat "$CASE/architectures" 2>/dev/null ;;
  --add-architecture)
    echo "dpkg $*" >>"$CASE/calls"
    echo "$2" >>"$CASE/architectures"
    ;;
  *) exit 2 ;;
esac
EOF
printf '#!/bin/sh\necho "lists=%s/"\n' "$scratch/lists" \
  >"$scratch/bin/apt-config"
printf '#!/bin/sh\n' >"$scratch/bin/sleep"
chmod +x "$scratch/bin"/*

failed=0
# Runs the case named $1, whose outcomes were written as $scratch/$1/1, 2,
# ..., with the arguments that follow (program unless named), and compares
# what it gives with $scratch/$1/expected.
check() {
  case_name=$1 dir=$scratch/$1
  shift
  [ $# -gt 0 ] || set -- program
  status=0
  CASE=$dir PATH=$scratch/bin:$PATH "$installer" "$@" \
    >"$dir/output" 2>&1 || status=$?
  {
    echo "status $status"
    if [ -e "$dir/calls" ]; then cat "$dir/calls"; fi
    cat "$dir/output"
  } >"$dir/got"
  if ! diff -u "$dir/expected" "$dir/got"; then
    echo "the case '$case_name' differs (above)" >&2
    failed=1
  fi
}
# Writes outcome $2 of case $1 from the lines that follow: a status, then
# what apt-get prints.
outcome() {
  mkdir -p "$scratch/$1"
  file=$scratch/$1/$2
  shift 2
  printf '%s\n' "$@" >"$file"
}
expect() {
  name=$1
  shift
  printf '%s\n' "$@" >"$scratch/$name/expected"
}
install='apt-get -q -o DPkg::Lock::Timeout=N install -y --no-install-recommends cmake LC_ALL=C'
update='apt-get -q -o DPkg::Lock::Timeout=N update LC_ALL=C'
frontend='/var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)'

# dpkg's lock, which apt waits for itself: said once, then the install.
touch "$scratch/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages"
outcome dpkg_lock 1 0 "Waiting for cache lock: Could not get lock $frontend..." \
  "Waiting for cache lock: Could not get lock $frontend..." \
  "Setting up cmake (3.25.1-1) ..."
expect dpkg_lock "status 0" "$install" "installing from Debian: cmake" \
  "another package manager is running; waiting for it, 10 minutes at most" \
  "Setting up cmake (3.25.1-1) ..."
check dpkg_lock

# A wait that would still fail because of old lists fetches them, once.
outcome lists_old 1 100 "Waiting for cache lock: Could not get lock $frontend..." \
  "E: Unable to locate package cmake"
outcome lists_old 2 0 "Hit:1 http://deb.debian.org/debian bookworm InRelease"
outcome lists_old 3 0 "Setting up cmake (3.25.1-1) ..."
expect lists_old "status 0" "$install" "$update" "$install" \
  "installing from Debian: cmake" \
  "another package manager is running; waiting for it, 10 minutes at most" \
  "E: Unable to locate package cmake" \
  "the package lists are older than the mirror: fetching them again" \
  "Hit:1 http://deb.debian.org/debian bookworm InRelease" \
  "Setting up cmake (3.25.1-1) ..."
check lists_old

# A download that the lists no longer match is old lists too.
outcome stale_download 1 100 \
  "E: Failed to fetch http://deb.debian.org/debian/pool/main/c/cmake/cmake_3.25.1-1_amd64.deb  404  Not Found [IP: 151.101.2.132 80]" \
  "E: Unable to fetch some archives, maybe run apt-get update or try with --fix-missing?"
outcome stale_download 2 0 "Hit:1 http://deb.debian.org/debian bookworm InRelease"
outcome stale_download 3 0 "Setting up cmake (3.25.1-1) ..."
expect stale_download "status 0" "$install" "$update" "$install" \
  "installing from Debian: cmake" \
  "E: Failed to fetch http://deb.debian.org/debian/pool/main/c/cmake/cmake_3.25.1-1_amd64.deb  404  Not Found [IP: 151.101.2.132 80]" \
  "E: Unable to fetch some archives, maybe run apt-get update or try with --fix-missing?" \
  "the package lists are older than the mirror: fetching them again" \
  "Hit:1 http://deb.debian.org/debian bookworm InRelease" \
  "Setting up cmake (3.25.1-1) ..."
check stale_download

# A lock that apt does not wait for, the lists' while there are none yet:
# the update runs again until it gets it, and the wait is said once.
rm "$scratch/lists"/*
outcome lists_lock 1 100 \
  "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" \
  "E: Unable to lock directory /var/lib/apt/lists/"
outcome lists_lock 2 100 \
  "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" \
  "E: Unable to lock directory /var/lib/apt/lists/"
outcome lists_lock 3 0 "Get:1 http://deb.debian.org/debian bookworm InRelease [151 kB]"
outcome lists_lock 4 0 "Setting up cmake (3.25.1-1) ..."
expect lists_lock "status 0" "$update" "$update" "$update" "$install" \
  "installing from Debian: cmake" \
  "another package manager is running; waiting for it, 10 minutes at most" \
  "Get:1 http://deb.debian.org/debian bookworm InRelease [151 kB]" \
  "Setting up cmake (3.25.1-1) ..."
check lists_lock

# Neither a failure of its own nor sudo's asks for fresh lists.
touch "$scratch/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages"
outcome broken 1 100 "E: Unmet dependencies. Try 'apt --fix-broken install' with no packages (or specify a solution)."
expect broken "status 100" "$install" "installing from Debian: cmake" \
  "E: Unmet dependencies. Try 'apt --fix-broken install' with no packages (or specify a solution)."
check broken
mkdir "$scratch/no_sudo"
touch "$scratch/no_sudo/no_terminal"
expect no_sudo "status 1" "installing from Debian: cmake" \
  "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper"
check no_sudo

# arm64's musl on a machine whose dpkg knows no arm64 yet: the change is
# said, the architecture added, and the lists, which have none of its
# packages, fetched before the install.
arm64_install='apt-get -q -o DPkg::Lock::Timeout=N install -y --no-install-recommends musl-dev:arm64 LC_ALL=C'
outcome new_architecture 1 0 "Get:1 http://deb.debian.org/debian bookworm/main arm64 Packages [8689 kB]"
outcome new_architecture 2 0 "Setting up musl-dev:arm64 (1.2.3-1) ..."
echo musl-dev:arm64 >"$scratch/new_architecture/missing"
expect new_architecture "status 0" "dpkg --add-architecture arm64" \
  "$update" "$arm64_install" \
  "adding the arm64 architecture to dpkg, for musl-dev:arm64: from now on apt fetches arm64's package lists at every update too (sudo dpkg --remove-architecture arm64 undoes it once no arm64 package is left)" \
  "installing from Debian: musl-dev:arm64" \
  "Get:1 http://deb.debian.org/debian bookworm/main arm64 Packages [8689 kB]" \
  "Setting up musl-dev:arm64 (1.2.3-1) ..."
check new_architecture arm64
# Where dpkg knows it already, nothing is added or said, and the lists stay.
outcome known_architecture 1 0 "Setting up musl-dev:arm64 (1.2.3-1) ..."
echo musl-dev:arm64 >"$scratch/known_architecture/missing"
echo arm64 >"$scratch/known_architecture/architectures"
expect known_architecture "status 0" "$arm64_install" \
  "installing from Debian: musl-dev:arm64" \
  "Setting up musl-dev:arm64 (1.2.3-1) ..."
check known_architecture arm64
# Asked only whether the group is installed, it installs nothing and says
# nothing, whether a package is missing or none is.
mkdir "$scratch/asked_missing" "$scratch/asked_present"
echo musl-dev:arm64 >"$scratch/asked_missing/missing"
expect asked_missing "status 1"
check asked_missing --installed arm64
echo nothing >"$scratch/asked_present/missing"
expect asked_present "status 0"
check asked_present --installed arm64

exit "$failed"
