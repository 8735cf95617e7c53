#!/usr/bin/env bash
# Installs, on Debian, the packages that building, testing and benchmarking
# duZeror need and that are not installed yet.  Nothing happens when all are
# present; otherwise apt-get update runs first.  Needs root (or sudo).
set -euo pipefail

packages=(
  cmake g++ make tcl tcl-dev                # the package itself
  libgtest-dev libgmp-dev                   # GoogleTest, GMP as the oracle
  tcl-thread                                # the thread test
  valgrind clang libclang-rt-14-dev         # memcheck, libFuzzer
  man-db                                    # rendering the manual page
  tcllib libbenchmark-dev                   # the benchmarks
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "all build and test packages are installed"
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
