#!/usr/bin/env bash
# The fresh-machine check. Builds a minimal Debian 12 root with mmdebstrap
# (git and ca-certificates added, nothing else), clones this repository's
# committed HEAD into it, and runs there, as root, the README's first two
# commands as a newcomer would paste them: the one that builds and runs the
# examples, then the one that builds and runs every test. Prints each
# command's status, wall time and count of packages installed; fails when
# either command fails, or when the first asks for any package beyond the
# program's own list. Leaves no mount and no folder behind.
#
# Needs root, mmdebstrap, and one of the Debian mirrors that this machine's
# apt sources name.
#
#   tools/fresh_root.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
  echo "$0: building a root with mmdebstrap needs root" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tovik_fresh_root.XXXXXX")
root=$work/root
cleanup() {
  # Only /proc is mounted inside the root. rm stays on this file system, so
  # that a mount left behind could never have its contents removed.
  if mountpoint -q "$root/proc" 2>/dev/null; then umount -l "$root/proc"; fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# Gives the first base URI among this machine's apt sources for `suite` that
# answers. Sources can name mirrors that cannot be reached from here, and
# mmdebstrap would not skip those on its own.
mirror_for() {
  local suite=$1 uri release
  while read -r uri release; do
    [[ $release == "$suite" ]] || continue
    if timeout 30 /usr/lib/apt/apt-helper download-file \
      "${uri%/}/dists/$suite/InRelease" "$work/probe" >/dev/null 2>&1; then
      echo "${uri%/}"
      return 0
    fi
    echo "fresh root: $uri does not answer for $suite" >&2
  done < <(apt-get indextargets --no-release-info \
    --format '$(REPO_URI) $(RELEASE)' | sort -u)
  return 1
}

sources=()
for suite in bookworm bookworm-updates bookworm-security; do
  if uri=$(mirror_for "$suite"); then
    sources+=("deb $uri $suite main")
  elif [[ $suite == bookworm ]]; then
    echo "fresh root: no mirror of Debian 12 ($suite) answers" >&2
    exit 1
  else
    echo "fresh root: no mirror of $suite answers; going on without it" >&2
  fi
done
printf 'fresh root: %s\n' "${sources[@]}"

start=$SECONDS
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates \
  bookworm "$root" "${sources[@]}"
echo "fresh root: made in $((SECONDS - start)) s"

# The clone comes from a bundle of the committed HEAD and its branch, so
# that nothing uncommitted gets in and nothing is mounted for it.
branch=$(git symbolic-ref -q --short HEAD || true)
git bundle create -q "$root/root/tovik.bundle" HEAD ${branch:+"$branch"}
mount -t proc proc "$root/proc"

# Runs `command` in the root as root, in a login-like environment of its own.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$1"
}

in_root 'git clone -q /root/tovik.bundle /root/tovik'

mapfile -t commands < <(tools/readme_commands.sh)
if ((${#commands[@]} != 2)); then
  echo "fresh root: the README's two commands were not found" >&2
  exit 1
fi

# The packages installed in the root, and those asked for by name, one a
# line.
installed() { in_root "dpkg-query -W -f='\${Package}\\n' | sort"; }
asked_for() { in_root 'apt-mark showmanual | sort'; }

failed=0
results=()
for i in 0 1; do
  echo "fresh root: running the README's command $((i + 1)): ${commands[i]}"
  installed >"$work/installed_before"
  asked_for >"$work/asked_before"
  start=$SECONDS
  status=0
  in_root "cd /root/tovik && ${commands[i]}" || status=$?
  seconds=$((SECONDS - start))
  installed >"$work/installed_after"
  asked_for >"$work/asked_after"
  added=$(comm -13 "$work/installed_before" "$work/installed_after" | wc -l)
  results+=("command $((i + 1)): status $status in $seconds s, $added packages installed: ${commands[i]}")
  ((status == 0)) || failed=1

  # The first command installs the program's own packages and what they
  # need, and asks for nothing else.
  if ((i == 0)); then
    extra=$(comm -13 "$work/asked_before" "$work/asked_after" |
      grep -vxF -f <(tools/install_packages.sh --list program) || true)
    if [[ -n $extra ]]; then
      results+=("command 1 asked for packages beyond the program's own: $(echo $extra)")
      failed=1
    fi
  fi
done

printf 'fresh root: %s\n' "${results[@]}"
exit "$failed"
