#!/usr/bin/env bash
# Runs the dispatched build (AVX2 kernels beside the portable ones) on an
# emulated processor without AVX2, so that the portable kernels that such a
# processor gets are the ones tested: decnum_test and every tcltest file
# under qemu-x86_64 -cpu Nehalem.
#
#   ci/pre-avx2-leg.sh <build folder>    (a Release build with DUZEROR_SIMD on)
#
# 1. A probe proves that the emulator refuses AVX2: a program that executes
#    one AVX2 instruction must die of SIGILL under -cpu Nehalem, and run
#    under -cpu max (so that it is the missing AVX2 that kills it).
# 2. decnum_test under the emulator.
# 3. CTest's tcltest test (tests/all.tcl, natively, with the tclsh and the
#    environment that CTest gives it) with DUZEROR_TEST_RUNNER set, so that
#    all.tcl runs each tcltest file under the emulator (the emulator would
#    not follow the child tclsh processes of an all.tcl run under it).
#    A test that started a process of its own would run that process
#    natively: no test file does today (thread.test starts threads, which
#    stay in the emulated process).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 1 ] || { echo "usage: $0 <build folder>" >&2; exit 2; }
build=$(cd "$1" && pwd)
cpu=Nehalem
export DUZEROR_NO_SKIP=1

fail() { echo "pre-avx2-leg: $*" >&2; exit 1; }
command -v qemu-x86_64 >/dev/null || fail "qemu-x86_64 is missing; install the Debian package qemu-user"
command -v cc >/dev/null || fail "cc is missing; install the Debian package gcc"
grep -q '^DUZEROR_SIMD:BOOL=ON$' "$build/CMakeCache.txt" \
  || fail "$build is not a dispatched build (DUZEROR_SIMD is not ON)"
[ -x "$build/tests/decnum_test" ] || fail "no $build/tests/decnum_test"

echo "== the emulator refuses AVX2 under -cpu $cpu"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
cat >"$probe/avx2.c" <<'C'
int main(void) {
  __asm__ volatile("vpaddd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
  return 0;
}
C
cc -O0 "$probe/avx2.c" -o "$probe/avx2"
rc=0
{ (ulimit -c 0; cd "$probe" && exec qemu-x86_64 -cpu "$cpu" ./avx2) || rc=$?; } 2>"$probe/log"
[ "$rc" -eq $((128 + 4)) ] || { cat "$probe/log" >&2
  fail "an AVX2 instruction under -cpu $cpu ended with status $rc, not SIGILL: this emulator does not test the pre-AVX2 path"; }
qemu-x86_64 -cpu max "$probe/avx2" 2>/dev/null \
  || fail "the AVX2 probe fails under -cpu max too, so its SIGILL proves nothing"
echo "   an AVX2 instruction dies of SIGILL under -cpu $cpu, and runs under -cpu max"

echo "== decnum_test under qemu-x86_64 -cpu $cpu"
qemu-x86_64 -cpu "$cpu" "$build/tests/decnum_test"

echo "== every tcltest file under qemu-x86_64 -cpu $cpu"
# CTest's own tcltest test: its tclsh and environment, the runner added.
DUZEROR_TEST_RUNNER="qemu-x86_64 -cpu $cpu" \
  ctest --test-dir "$build" -R '^tcltest$' --no-tests=error -V >"$probe/tcltest.log" 2>&1 \
  || { cat "$probe/tcltest.log"; fail "the tcltest suite failed under -cpu $cpu"; }
cat "$probe/tcltest.log"
grep -q "each file runs under: qemu-x86_64 -cpu $cpu\$" "$probe/tcltest.log" \
  || fail "tests/all.tcl did not run its files under the emulator"
echo "== pre-AVX2 leg passed"
