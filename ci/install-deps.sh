#!/usr/bin/env bash
# Installs, on Debian, the packages that building, testing and benchmarking
# duZeror need and that are not installed yet (apt-get update first, then
# apt-get install -y).  Nothing happens when all are present.  Runs apt-get
# directly as root, through sudo otherwise; says what to do when neither
# works.  ./check.sh calls it first, for the legs it runs.
#
#   ci/install-deps.sh                 everything that any leg of ./check.sh
#                                      and the bench use
#   ci/install-deps.sh --leg <leg>...  what these legs of ./check.sh use
#                                      (native fresh tcl9 windows pre_avx2
#                                      i386 s390x debian)
#   ci/install-deps.sh --build         only what building the package needs
set -euo pipefail
cd "$(dirname "$0")/.."

# The build finds Tcl without Tk, so Tk's files are never needed.
build_packages=(cmake g++ make tcl tcl-dev)
# What the CTest suite of a native build uses.
test_packages=(
  libgtest-dev libgmp-dev     # GoogleTest, GMP as the oracle
  tcl-thread                  # the thread test
  valgrind                    # memcheck of the GoogleTest binaries
  man-db                      # rendering the manual page
)
# Each leg's own tools.  The legs in Debian roots (fresh, tcl9, i386) need
# debootstrap and the archive's keys only: the roots install the rest.
# libFuzzer's runtime, for the native leg, comes below.
declare -A leg_packages=(
  [native]="${build_packages[*]} ${test_packages[*]} clang tcllib libbenchmark-dev gnuplot-nox"
  [fresh]="debootstrap debian-archive-keyring"
  [tcl9]="debootstrap debian-archive-keyring"
  [i386]="debootstrap debian-archive-keyring"
  # The cross compilers, Wine, apt-get source's unpacker and the archive's
  # keys, GMP's macro processor, zip for Tcl 9's script library, the manual
  # page as HTML and its rendering test, GoogleTest's sources.
  [windows]="cmake make gcc g++-mingw-w64-x86-64 wine wine64 dpkg-dev debian-archive-keyring
             m4 zip groff man-db libgtest-dev"
  # The release build of the native leg, run under qemu-x86_64.
  [pre_avx2]="${build_packages[*]} ${test_packages[*]} qemu-user"
  # The cross compiler, qemu-s390x, the archive's keys for the s390x
  # packages, the manual page's rendering test.
  [s390x]="cmake make g++-s390x-linux-gnu qemu-user debian-archive-keyring man-db"
  # ./configure and make dist here (the tarball from git's files), the
  # roots for the rest.
  [debian]="${build_packages[*]} git debootstrap debian-archive-keyring"
)
all_legs=(native fresh tcl9 windows pre_avx2 i386 s390x debian)

usage() { echo "usage: $0 [--build | --leg <leg>...]   (legs: ${all_legs[*]})" >&2; exit 2; }
legs=()
case ${1:-} in
  --build) [ $# -eq 1 ] || usage ;;
  --leg)
    shift
    [ $# -gt 0 ] || usage
    for l in "$@"; do
      [ -n "${leg_packages[$l]:-}" ] || usage
    done
    legs=("$@") ;;
  "") legs=("${all_legs[@]}") ;;
  *) usage ;;
esac
if [ "${1:-}" = --build ]; then
  packages=("${build_packages[@]}")
else
  packages=()
  for l in "${legs[@]}"; do
    read -r -a more <<<"${leg_packages[$l]//$'\n'/ }"
    packages+=("${more[@]}")
  done
  mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
fi

if ! command -v dpkg >/dev/null || ! command -v apt-get >/dev/null; then
  echo "$0: this is not a Debian system (no dpkg/apt-get); install the equivalents of:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  as_root=(none)
fi

missing_of() {
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || echo "$p"
  done
}

updated=0
apt_install() {
  if [ "${as_root[0]:-}" = none ]; then
    echo "$0: these Debian packages are missing: $*" >&2
    echo "  this is not root and there is no sudo: as root, run" >&2
    echo "  apt-get update && apt-get install -y $*" >&2
    exit 1
  fi
  echo "installing: $*"
  if [ "$updated" -eq 0 ]; then
    "${as_root[@]}" apt-get update
    updated=1
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

# libFuzzer's runtime comes with the clang release that the clang package
# depends on (clang-14 on Debian 12, clang-19 on Debian 13).
if [[ " ${legs[*]} " == *" native "* ]]; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
  mapfile -t missing < <(missing_of "libclang-rt-$clang_major-dev")
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}"
  fi
fi
echo "the Debian packages are all installed: ${packages[*]}"
