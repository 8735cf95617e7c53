#!/usr/bin/env bash
# Runs a command in a fresh minimal Debian root with the given packages
# installed, on a copy of this source tree.
#
#   ci/debian-root.sh [--arch <arch>] [--export <dir>] <suite> [package ...] -- <command> [arg ...]
#
# <suite> is a Debian suite such as bookworm (Debian 12) or trixie (Debian
# 13); <arch> a Debian architecture that this machine runs natively, such as
# amd64 (the default on an amd64 machine) or i386.  i386 roots run with a
# 32-bit personality (setarch i686), so that uname and the tools in the root
# see a 32-bit machine.  --export mounts the folder <dir> of this machine
# at /export in the root, for what the command takes in and hands out.
#
# Every run starts from a pristine root: a tarball of what debootstrap
# --variant=minbase made from deb.debian.org, unpacked anew into
# out-roots/<suite>-<arch> (scratch, ignored by git).  So nothing a former
# run installed is there; the packages are installed with
# --no-install-recommends, so the root holds only what they need.  The
# tarball and every downloaded .deb are kept in a cache outside the clone,
# ${XDG_CACHE_HOME:-$HOME/.cache}/duzeror/roots (DUZEROR_ROOT_CACHE
# overrides it):
#   <suite>-<arch>.tar      the pristine root
#   debs/<suite>-<arch>/    the .deb files of debootstrap and apt-get
# A later run reuses them; removing the folder makes the next run fetch
# everything again.
#
# The command runs as root inside the root, in /src, a fresh copy of the
# source tree (build folders and .git left out), with a clean environment.
# /proc, /dev and the .deb cache are mounted in the root while it runs and
# unmounted on every way out, failure and interrupt included.  The scratch
# root is removed after a run that succeeded and kept for a look after one
# that failed (the next run replaces it).
#
# Needs root, debootstrap and network access to deb.debian.org.
set -euo pipefail

usage() {
  echo "usage: $0 [--arch <arch>] [--export <dir>] <suite> [package ...] -- <command> [arg ...]" >&2
  exit 2
}
arch=""
export_dir=""
while [ "${1:-}" = "--arch" ] || [ "${1:-}" = "--export" ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --arch) arch=$2 ;;
    --export) export_dir=$(cd "$2" && pwd) ;;
  esac
  shift 2
done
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
  echo "$0: must run as root (debootstrap, chroot and mount need it)" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  echo "$0: debootstrap is missing; install the Debian package debootstrap" >&2
  exit 1
fi
[ -n "$arch" ] || arch=$(dpkg --print-architecture)
case $arch in
  *[!a-z0-9]*|"") echo "$0: bad architecture name '$arch'" >&2; exit 2 ;;
esac
personality=()
case $arch in
  i386) personality=(setarch i686) ;;
esac

source_dir=$(cd "$(dirname "$0")/.." && pwd)
name=$suite-$arch
cache=${DUZEROR_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duzeror/roots}
pristine=$cache/$name.tar
debs=$cache/debs/$name
scratch=$source_dir/out-roots
root=$scratch/$name
mkdir -p "$scratch" "$debs/partial"

# One run per root at a time, in this clone and over the shared cache: a
# second one waits here.
exec 9>"$scratch/$name.lock"
flock 9
exec 8>"$cache/$name.lock"
flock 8

# The mount points below <dir>, one a line.  /proc/self/mounts writes a
# space, tab, newline or backslash of a path as an octal escape, so the
# field is decoded before it is compared: a clone path with a space works.
mounts_below() { # <dir>
  awk -v r="$1/" '{
    m = $2
    gsub(/\\040/, " ", m); gsub(/\\011/, "\t", m); gsub(/\\012/, "\n", m)
    gsub(/\\134/, "\\", m)
    if (index(m, r) == 1) print m
  }' /proc/self/mounts
}
mounted_below() { # <dir>: is anything mounted in it?
  [ -n "$(mounts_below "$1")" ]
}
unmount_below() { # <dir>: unmount everything in it, deepest first
  local target
  while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target" || \
      echo "$0: could not unmount $target" >&2
  done < <(mounts_below "$1" | sort -r)
}
# Removes the scratch root, never while something is mounted in it (a bind
# mount of /dev or of the cache would lose its files with it).
remove_root() {
  if mounted_below "$root"; then
    echo "$0: $root still has something mounted in it; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

child=""
made=""         # debootstrap's folder while it makes the pristine root
cleanup() {
  local rc=$?
  if [ -n "$made" ]; then
    unmount_below "$made"
    echo "$0: debootstrap's unfinished root stays in $made" >&2
  fi
  unmount_below "$root"
  if [ "$rc" -eq 0 ]; then
    remove_root || true
  elif [ -d "$root" ]; then
    echo "$0: the root of the failed run stays in $root until the next run" >&2
  fi
  exit "$rc"
}
# A signal stops the command in the root (all of its process group), then
# the mounts go.
on_signal() {
  local i
  trap - EXIT
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      kill -0 "$child" 2>/dev/null || break
      sleep 0.5
    done
    kill -KILL -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  [ -z "$made" ] || unmount_below "$made"
  unmount_below "$root"
  exit "$1"
}
trap cleanup EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

# What a run that was killed outright left: its mounts, then its root.
unmount_below "$root"
if [ -e "$root" ]; then
  remove_root || exit 1
fi

# The pristine root: made once with debootstrap (its .debs kept in the
# cache), saved as a tarball only once debootstrap has finished.  It is
# made in a folder of its own below /var/tmp, not in the clone: Debian 12's
# debootstrap cannot make a root at a path with a space (the root then
# has no /bin/true), and the clone's path may have one.
if [ ! -f "$pristine" ]; then
  echo "== making a minimal $suite ($arch) root with debootstrap"
  made=$(mktemp -d /var/tmp/duzeror-debootstrap.XXXXXX)
  "${personality[@]}" debootstrap --variant=minbase --arch="$arch" --cache-dir="$debs" \
    "$suite" "$made" http://deb.debian.org/debian
  tar -C "$made" --numeric-owner -cpf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  if mounted_below "$made"; then
    echo "$0: debootstrap left something mounted in $made; left in place" >&2
  else
    rm -rf --one-file-system "$made"
  fi
  made=""
  echo "== saved the pristine root as $pristine"
fi
echo "== unpacking a fresh $suite ($arch) root from $pristine"
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$pristine"

# The copy of the source tree: files only, no build folders, no git data.
mkdir "$root/src"
tar -C "$source_dir" --exclude='./out*' --exclude='./_build*' --exclude='./.git' \
    --exclude='*.swp' -cf - . | tar -C "$root/src" -xf -

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
# Nothing mounted below the root's /dev may reach the host's.
mount --make-private "$root/dev"
mount --bind "$debs" "$root/var/cache/apt/archives"
if [ -n "$export_dir" ]; then
  mkdir "$root/export"
  mount --bind "$export_dir" "$root/export"
fi

# Runs a command in the root, in its own process group and in the
# background, so that this script can react to a signal while it runs.
in_root() {
  local rc=0
  setsid -w "${personality[@]}" chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive \
    "$@" <&0 &
  child=$!
  wait "$child" || rc=$?
  child=""
  return "$rc"
}

if [ ${#packages[@]} -gt 0 ]; then
  echo "== installing in the $suite ($arch) root: ${packages[*]}"
  in_root apt-get update -q
  # The .debs stay in the cache for the next run.
  in_root apt-get install -y -q --no-install-recommends \
    -o APT::Keep-Downloaded-Packages=true "${packages[@]}"
fi

echo "== running in the $suite ($arch) root: $*"
in_root /bin/sh -c 'cd /src && exec "$@"' sh "$@"
