#!/usr/bin/env bash
# Installs, on Debian, the packages that building, testing and benchmarking
# duZeror need and that are not installed yet (apt-get update first, then
# apt-get install -y).  Nothing happens when all are present.  Runs apt-get
# directly as root, through sudo otherwise; says what to do when neither
# works.  ./check.sh calls it first.
#
#   ci/install-deps.sh          everything ./check.sh and the bench use
#   ci/install-deps.sh --build  only what building the package needs
set -euo pipefail
cd "$(dirname "$0")/.."

# The build finds Tcl without Tk, so Tk's files are never needed.
build_packages=(cmake g++ make tcl tcl-dev)
test_packages=(
  libgtest-dev libgmp-dev     # GoogleTest, GMP as the oracle
  tcl-thread                  # the thread test
  valgrind                    # memcheck of the GoogleTest binaries
  man-db                      # rendering the manual page
  clang                       # the fuzzer (libFuzzer's runtime comes below)
  debootstrap                 # the Debian roots of check.sh (amd64 and i386)
  qemu-user                   # the pre-AVX2 leg (qemu-x86_64), the s390x leg (qemu-s390x)
  g++-s390x-linux-gnu         # the s390x cross build
  debian-archive-keyring      # the archive's keys, for the roots and the s390x packages
  tcllib libbenchmark-dev gnuplot-nox   # the benchmarks and their picture
  # The Windows leg: the cross compilers, Wine, apt-get source's unpacker,
  # GMP's macro processor, the manual page as HTML.
  g++-mingw-w64-x86-64 wine wine64 dpkg-dev m4 groff
)
case ${1:-} in
  --build) packages=("${build_packages[@]}") ;;
  "") packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac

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
if [ -z "${1:-}" ]; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
  mapfile -t missing < <(missing_of "libclang-rt-$clang_major-dev")
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}"
  fi
fi
echo "the Debian packages are all installed: ${packages[*]}"
