#!/usr/bin/env bash
# The fresh-machine check. Builds a minimal Debian root with mmdebstrap (git
# and ca-certificates added, and sudo for --as-user), clones this
# repository's committed HEAD into it, and runs there the commands of the
# README and doc/building.md as a newcomer would paste them: the one that
# builds and runs the examples, the release build without musl, the one that
# makes the Windows zip, the one that makes the arm64 package, and the one
# that builds and runs every test. They
# run as root, or with --as-user as a new user who may use sudo, under
# Debian's umask for such a user, 0002, from a checkout that this user made.
# Prints each command's status, wall time, and the packages, download (the
# package lists among it) and disk it took, as doc/building.md gives them.
# Then runs the first command once more, on fresh lists and with one of its
# packages gone, while another process holds apt's locks for 20 seconds, as
# a package manager busy on a new machine would. Fails when a command fails,
# when one but the tests' asks for any package beyond its own list, when a
# count of packages strays from doc/building.md's table by more than a
# tenth, when the first command does not wait out the locks, saying so once,
# when anything lands in the user's home outside the checkout, or when CI's
# list of packages would not install. Leaves no mount and no folder behind.
#
# By default the root is a mount point, bound onto itself, as a container's
# root is; some tests take other roads there (a private mount namespace can
# be made only where the root is a mount point). --plain-folder runs it in
# a plain folder instead.
#
# Needs root, mmdebstrap, python3 (which holds the locks), and one of the
# Debian mirrors that this machine's apt sources name.
#
#   tools/fresh_root.sh [bookworm | trixie] [--plain-folder] [--as-user]
#                       (default: bookworm, Debian 12, as a mount point,
#                       as root)
set -euo pipefail
cd "$(dirname "$0")/.."

suite=bookworm
as_mount_point=1
as_user=0
for argument in "$@"; do
  case $argument in
    bookworm | trixie) suite=$argument ;;
    --plain-folder) as_mount_point=0 ;;
    --as-user) as_user=1 ;;
    *)
      echo "usage: $0 [bookworm | trixie] [--plain-folder] [--as-user]" >&2
      exit 2
      ;;
  esac
done

if [[ $(id -u) -ne 0 ]]; then
  echo "$0: building a root with mmdebstrap needs root" >&2
  exit 1
fi
if ! command -v python3 >/dev/null; then
  echo "$0: holding apt's locks needs python3, from Debian's python3" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tovik_fresh_root.XXXXXX")
root=$work/root
locker=
# shellcheck disable=SC2317 # the trap below runs it
cleanup() {
  if [[ -n $locker ]]; then kill "$locker" 2>/dev/null || true; fi
  # /proc inside the root, and the root itself when it is bound onto
  # itself. rm stays on this file system, so that a mount left behind could
  # never have its contents removed.
  if mountpoint -q "$root/proc" 2>/dev/null; then umount -l "$root/proc"; fi
  if mountpoint -q "$root" 2>/dev/null; then umount -l "$root"; fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# Gives whether the mirror at `uri` answers for `suite`.
probe() {
  timeout 30 /usr/lib/apt/apt-helper download-file \
    "${1%/}/dists/$2/InRelease" "$work/probe" >/dev/null 2>&1
}

# Gives the first base URI among this machine's apt sources for `suite` that
# answers. Sources can name mirrors that cannot be reached from here, and
# mmdebstrap would not skip those on its own.
mirror_for() {
  local suite=$1 uri release
  # shellcheck disable=SC2016 # apt's own fields, not the shell's
  while read -r uri release; do
    [[ $release == "$suite" ]] || continue
    if probe "$uri" "$suite"; then
      echo "${uri%/}"
      return 0
    fi
    echo "fresh root: $uri does not answer for $suite" >&2
  done < <(apt-get indextargets --no-release-info \
    --format '$(REPO_URI) $(RELEASE)' | sort -u)
  return 1
}

# The suites of the release, each from a mirror that this machine's sources
# name for it, or else from the one they name for Debian 12: a machine on
# Debian 12 names no mirror for a later release.
sources=()
debian='' security=''
if [[ $suite != bookworm ]]; then
  debian=$(mirror_for bookworm || true)
  security=$(mirror_for bookworm-security || true)
fi
for part in "$suite" "$suite-updates" "$suite-security"; do
  if uri=$(mirror_for "$part"); then
    sources+=("deb $uri $part main")
  elif [[ $part == *-security && -n $security ]] &&
    probe "$security" "$part"; then
    sources+=("deb $security $part main")
  elif [[ $part != *-security && -n $debian ]] && probe "$debian" "$part"; then
    sources+=("deb $debian $part main")
  elif [[ $part == "$suite" ]]; then
    echo "fresh root: no mirror of $part answers" >&2
    exit 1
  else
    echo "fresh root: no mirror of $part answers; going on without it" >&2
  fi
done
printf 'fresh root: %s\n' "${sources[@]}"

start=$SECONDS
include=git,ca-certificates
if ((as_user)); then include+=,sudo; fi
mmdebstrap --quiet --variant=minbase --include="$include" \
  "$suite" "$root" "${sources[@]}"
echo "fresh root: made in $((SECONDS - start)) s"
# A machine's own name resolves, as Debian's installer makes it; sudo
# complains of each run otherwise.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
if ((as_mount_point)); then
  mount --bind "$root" "$root"
  mount --make-private "$root"
  echo "fresh root: $root is a mount point"
fi

# The clone comes from a bundle of the committed HEAD and its branch, so
# that nothing uncommitted gets in and nothing is mounted for it.
branch=$(git symbolic-ref -q --short HEAD || true)
git bundle create -q "$root/tmp/tovik.bundle" HEAD ${branch:+"$branch"}
chmod 644 "$root/tmp/tovik.bundle"
mount -t proc proc "$root/proc"

# Runs `command` in the root as root, in a login-like environment of its own.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$1"
}

# The newcomer: root, or a new user in the group sudo, whom sudo asks for
# no password, as it would not ask again within a session.
if ((as_user)); then
  in_root 'useradd --create-home --shell /bin/bash --groups sudo newcomer &&
    echo "newcomer ALL=(ALL:ALL) NOPASSWD: ALL" >/etc/sudoers.d/newcomer &&
    chmod 440 /etc/sudoers.d/newcomer'
  user=newcomer home=/home/newcomer
  # shellcheck disable=SC2016 # the root's shell expands them
  ids=$(in_root 'echo "$(id -u newcomer):$(id -g newcomer) $(id -G newcomer | tr " " ,)"')
  as_newcomer=(--userspec="${ids% *}" --groups="${ids#* }")
  mask=0002
else
  user=root home=/root as_newcomer=() mask=0022
fi
echo "fresh root: the commands run as $user, under umask $mask"
# Runs `command` in the root as the newcomer, in the checkout's parent.
as_newcomer() {
  chroot "${as_newcomer[@]}" "$root" /usr/bin/env -i HOME="$home" \
    USER="$user" LOGNAME="$user" LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "umask $mask && cd ~ && $1"
}

as_newcomer 'git clone -q /tmp/tovik.bundle tovik'

mapfile -t commands < <(tools/readme_commands.sh)
if ((${#commands[@]} != 5)); then
  echo "fresh root: the five commands of the README and doc/building.md were not found" >&2
  exit 1
fi
# The program's, the release build's, the Windows zip's, the arm64
# package's, then every test's: the order of the table of
# doc/building.md. All but the tests' may ask for their own packages only:
# each command's own list, by its place in tools/readme_commands.sh's
# output.
order=(0 4 3 2 1)
own_list=(program '' arm64 windows program)

# The packages that the table of doc/building.md gives for the commands,
# in the order above, for this suite's column.
case $suite in
  bookworm) column=3 ;;
  trixie) column=4 ;;
esac
mapfile -t readme_packages < <(awk -F'|' -v c="$column" '
  /^\| the program and its examples \|/ { inside = 1 }
  inside && !/^\|/ { exit }
  inside { print $c + 0 }' doc/building.md)
if ((${#readme_packages[@]} != 5)); then
  echo "fresh root: the table of costs of doc/building.md was not found" >&2
  exit 1
fi

# The packages installed in the root, and those asked for by name, one a
# line; the root's size, in KiB.
installed() { in_root "dpkg-query -W -f='\${Package}\\n' | sort"; }
asked_for() { in_root 'apt-mark showmanual | sort'; }
used() { du -skx "$root" | cut -f1; }
# What apt fetched, packages and package lists, by the "Fetched 15.8 MB in
# 2s" lines of the output $1, in MiB: the lists are kept unpacked, so the
# disk they take is no measure of their download.
fetched() {
  awk '/^Fetched [0-9.]+ [kMG]?B / {
      unit = $3 == "kB" ? 1e3 : $3 == "MB" ? 1e6 : $3 == "GB" ? 1e9 : 1
      bytes += $2 * unit
    }
    END { printf "%d\n", bytes / 1048576 + 0.5 }' "$1"
}

# The newcomer's home as it is before the commands, less the checkout, and
# less the mark that Debian's sudo leaves at its first use by a member of
# the group sudo.
home() {
  in_root "find $home -path $home/tovik -prune \
    -o ! -path $home/.sudo_as_admin_successful -print | sort"
}
home >"$work/home_before"

# A size in MiB as doc/building.md gives it, in GiB from 1024 MiB up.
size() {
  if (($1 < 1024)); then
    echo "$1 MiB"
  else
    echo "$(($1 / 1024)).$(($1 % 1024 * 10 / 1024)) GiB"
  fi
}
# A time in seconds as doc/building.md gives it, in minutes from two
# minutes up.
duration() {
  if (($1 < 120)); then echo "$1 s"; else echo "$((($1 + 30) / 60)) min"; fi
}

failed=0
results=()
row=0
for i in "${order[@]}"; do
  echo "fresh root: running command $((i + 1)): ${commands[i]}"
  installed >"$work/installed_before"
  asked_for >"$work/asked_before"
  used_before=$(used)
  start=$SECONDS
  status=0
  as_newcomer "cd tovik && ${commands[i]}" 2>&1 | tee "$work/output" ||
    status=$?
  seconds=$((SECONDS - start))
  installed >"$work/installed_after"
  asked_for >"$work/asked_after"
  added=$(comm -13 "$work/installed_before" "$work/installed_after" | wc -l)
  download=$(fetched "$work/output")
  disk=$((($(used) - used_before) / 1024))
  results+=("command $((i + 1)): status $status: | $added packages, $download MiB download, $(size "$disk") disk, $(duration "$seconds") | ${commands[i]}")
  ((status == 0)) || failed=1
  expected=${readme_packages[row]}
  if ((added * 10 < expected * 9 || added * 10 > expected * 11)); then
    results+=("command $((i + 1)) installed $added packages; doc/building.md says $expected")
    failed=1
  fi
  row=$((row + 1))

  if [[ -n ${own_list[i]} ]]; then
    extra=$(comm -13 "$work/asked_before" "$work/asked_after" |
      grep -vxF -f <(tools/install_packages.sh --list "${own_list[i]}") ||
      true)
    if [[ -n $extra ]]; then
      results+=("command $((i + 1)) asked for packages beyond its own: ${extra//$'\n'/ }")
      failed=1
    fi
  fi
done

# The first command once more, while another process holds apt's locks:
# its lists are gone and one of its packages too, so that it must fetch the
# lists and install. It must wait for the locks, say so once, and pass.
hold=20
in_root 'apt-get remove -q -y musl-tools >/dev/null && rm -rf /var/lib/apt/lists/*'
# shellcheck disable=SC2016 # python's own text
python3 -c '
import fcntl, sys, time
held = [open(name, "a") for name in sys.argv[2:]]
for lock in held:
    fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[1]))' "$hold" "$root/var/lib/dpkg/lock-frontend" \
  "$root/var/lib/apt/lists/lock" >"$work/locker" &
locker=$!
until grep -q held "$work/locker" 2>/dev/null; do sleep 0.1; done
echo "fresh root: apt's locks held for $hold s; running command 1 again"
start=$SECONDS
status=0
as_newcomer "cd tovik && ${commands[0]}" 2>&1 | tee "$work/busy" || status=$?
seconds=$((SECONDS - start))
wait "$locker" || true
locker=
said=$(grep -c 'another package manager is running' "$work/busy" || true)
if ((status != 0 || seconds < hold || said != 1)); then
  results+=("command 1 with apt's locks held for $hold s: status $status after $seconds s, saying that it waits $said times (0, $hold s or more, and once were wanted)")
  failed=1
else
  results+=("command 1 with apt's locks held for $hold s: waited, said so once, and passed in $seconds s, fetching $(fetched "$work/busy") MiB")
fi

# CI's list installs on this suite too: apt resolves it without installing.
if ! as_newcomer "cd tovik && apt-get install --simulate -q \
    --no-install-recommends \$(tools/install_packages.sh --list ci)" \
  >"$work/ci_list" 2>&1; then
  results+=("CI's packages do not install here: $(tail -n 1 "$work/ci_list")")
  failed=1
fi

home >"$work/home_after"
if left=$(comm -13 "$work/home_before" "$work/home_after" | grep .); then
  results+=("the commands left these in $user's home: ${left//$'\n'/ }")
  failed=1
fi

printf 'fresh root: %s\n' "${results[@]}"
exit "$failed"
