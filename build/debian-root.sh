#!/usr/bin/env bash
# Makes (or reuses) a minimal Debian root, installs packages in it and runs a
# command there on a copy of this source tree.
#
#   build/debian-root.sh <suite> [package ...] -- <command> [arg ...]
#
# <suite> is a Debian suite such as bookworm (Debian 12) or trixie (Debian
# 13).  The root lives in out-roots/<suite> beside this script's source tree
# (ignored by git) and is made once with debootstrap --variant=minbase from
# deb.debian.org; later runs reuse it and only install packages it lacks.
# The packages are installed with --no-install-recommends, so the root holds
# only what they need.  The command runs as root inside the root, in /src, a
# fresh copy of the source tree (build folders and .git left out), with a
# clean environment.  /proc and /dev are mounted while it runs and unmounted
# on every way out, failure and interrupt included.
#
# Needs root, debootstrap and network access to deb.debian.org.
# DUZEROR_ROOTS overrides the folder that holds the roots.
set -euo pipefail

usage() {
  echo "usage: $0 <suite> [package ...] -- <command> [arg ...]" >&2
  exit 2
}
[ $# -ge 3 ] || usage
suite=$1
shift
packages=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  packages+=("$1")
  shift
done
[ "${1:-}" = "--" ] || usage
shift
[ $# -gt 0 ] || usage
case $suite in
  *[!a-z0-9-]*|"") echo "$0: bad suite name '$suite'" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: must run as root (debootstrap, chroot and mount need it); try: sudo $0 ..." >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  echo "$0: debootstrap is missing; install the Debian package debootstrap" >&2
  exit 1
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
roots=${DUZEROR_ROOTS:-$source_dir/out-roots}
root=$roots/$suite
mkdir -p "$roots"

# One run per root at a time: a second one waits here.
exec 9>"$roots/$suite.lock"
flock 9

mounted=()
child=""
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || \
      echo "$0: could not unmount ${mounted[i]}" >&2
  done
  mounted=()
}
# A signal stops the command in the root (all of its process group), then
# the mounts go.
on_signal() {
  local i
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      kill -0 "$child" 2>/dev/null || break
      sleep 0.5
    done
    kill -KILL -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  cleanup
  exit "$1"
}
trap cleanup EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

mount_in_root() { # <target> <mount arguments...>
  local target=$1
  shift
  mount "$@" "$target"
  mounted+=("$target")
}

# Mounts left by a run that was killed outright go first.
while read -r target; do
  umount "$target" 2>/dev/null || umount -l "$target"
done < <(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r)

# The root counts as made only once debootstrap has finished; a root left
# half-made by an interrupted run is made again from scratch.
if [ ! -e "$root/.duzeror-root-complete" ]; then
  if [ -e "$root" ]; then
    if awk -v r="$root/" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
      echo "$0: $root is half-made and has something mounted in it; unmount first" >&2
      exit 1
    fi
    rm -rf "$root"
  fi
  echo "== making a minimal $suite root in $root"
  debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian
  touch "$root/.duzeror-root-complete"
else
  echo "== reusing the $suite root in $root"
fi

# The copy of the source tree: files only, no build folders, no git data.
rm -rf "$root/src"
mkdir "$root/src"
tar -C "$source_dir" --exclude='./out*' --exclude='./_build*' --exclude='./.git' \
    --exclude='*.swp' -cf - . | tar -C "$root/src" -xf -

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount_in_root "$root/proc" -t proc proc
mount_in_root "$root/dev" --bind /dev
# Nothing mounted below the root's /dev may reach the host's.
mount --make-private "$root/dev"

# Runs a command in the root, in its own process group and in the
# background, so that this script can react to a signal while it runs.
in_root() {
  local rc=0
  setsid -w chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive \
    "$@" <&0 &
  child=$!
  wait "$child" || rc=$?
  child=""
  return "$rc"
}

if [ ${#packages[@]} -gt 0 ]; then
  missing=()
  for p in "${packages[@]}"; do
    in_root dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing in the $suite root: ${missing[*]}"
    in_root apt-get update -q
    in_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    in_root apt-get clean
  fi
fi

echo "== running in the $suite root: $*"
rc=0
in_root /bin/sh -c 'cd /src && exec "$@"' sh "$@" || rc=$?
exit "$rc"
