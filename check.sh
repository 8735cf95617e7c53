#!/usr/bin/env bash
# Sets up what is missing, builds duZeror and runs every test, stopping at
# the first failure.  What each leg does, what it needs (root, network) and
# what it keeps between runs: README.md, section Tests.
#
#   ./check.sh                 all eight legs
#   ./check.sh --native        the native leg only (no root needed once the
#                              packages are in)
#   ./check.sh --leg <leg>...  these legs only: native fresh tcl9 windows
#                              pre_avx2 i386 s390x debian
#
# FUZZ_SECONDS sets the fuzzing time (default 60; 0 leaves the fuzzer out,
# and the run then does not count as complete).
set -euo pipefail
cd "$(dirname "$0")"

all_legs=(native fresh tcl9 windows pre_avx2 i386 s390x debian)
usage() { echo "usage: $0 [--native | --leg <leg>...]   (legs: ${all_legs[*]})" >&2; exit 2; }
legs=("${all_legs[@]}")
case ${1:-} in
  "") ;;
  --native) legs=(native) ;;
  --leg)
    shift
    [ $# -gt 0 ] || usage
    for l in "$@"; do
      [[ " ${all_legs[*]} " == *" $l "* ]] || usage
    done
    legs=("$@") ;;
  *) usage ;;
esac

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
fuzz_seconds=${FUZZ_SECONDS:-60}
# Every test must run here: a missing package is a failure, not a skip.
export DUZEROR_NO_SKIP=1
strict=(-DDUZEROR_REQUIRE_TESTS=ON)
not_run=()
timings=()

leg_name="start-up"
leg_start() { leg_name=$1; leg_t0=$SECONDS; echo "== $1"; }
leg_end() { timings+=("$leg_name: $((SECONDS - leg_t0)) s"); }
# Which leg stopped the run, as the last line.
trap 'rc=$?; [ "$rc" -eq 0 ] || echo "== check.sh: FAILED in $leg_name (exit $rc)" >&2' EXIT

# Root: the legs in Debian roots and the s390x leg need it (directly, or
# through sudo), and so does installing packages.  Without it, stop now
# rather than after minutes of tests.
as_root=()
needs_root=()
for leg in "${legs[@]}"; do
  case $leg in native|windows|pre_avx2) ;; *) needs_root+=("$leg") ;; esac
done
if [ "$(id -u)" -ne 0 ] && [ ${#needs_root[@]} -gt 0 ]; then
  if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
    as_root=(sudo)
  else
    echo "check.sh: the legs ${needs_root[*]} need root (debootstrap, chroot, mount," \
         "binfmt_misc), and this is neither root nor able to use sudo." >&2
    echo "  As root, install the packages once:  $PWD/ci/install-deps.sh --leg ${legs[*]}" >&2
    echo "  then run ./check.sh as root; or run ./check.sh --native, which needs no root." >&2
    exit 1
  fi
fi

leg_start "0. set-up: Debian packages"
ci/install-deps.sh --leg "${legs[@]}"
leg_end

native_leg() {
  leg_start "1a. release build and tests"
  cmake -S . -B out -DCMAKE_BUILD_TYPE=Release "${strict[@]}"
  cmake --build out -j "$jobs"
  ctest --test-dir out --output-on-failure -j "$jobs"
  # The README's example command, so that it keeps working.
  cmake --build out --target example
  leg_end

  # The whole suite once more with the AVX2 kernels compiled out, so that
  # the portable path is tested whatever this processor has.
  leg_start "1b. portable (non-SIMD) build and tests"
  cmake -S . -B out-portable -DCMAKE_BUILD_TYPE=Release "${strict[@]}" \
    -DDUZEROR_SIMD=OFF -DDUZEROR_BENCH=OFF
  cmake --build out-portable -j "$jobs"
  ctest --test-dir out-portable --output-on-failure -j "$jobs"
  leg_end

  leg_start "1c. sanitizer build (address, undefined) and tests"
  cmake -S . -B out-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUZEROR_SANITIZE=ON \
    -DDUZEROR_BENCH=OFF "${strict[@]}"
  cmake --build out-asan -j "$jobs"
  ctest --test-dir out-asan --output-on-failure -j "$jobs"
  leg_end

  # The bench target's steps, once each with no time budget, so that a
  # broken step shows here; its figures are not looked at.
  leg_start "1e. bench steps once each (bench_quick)"
  cmake --build out --target bench_quick
  leg_end

  if [ "$fuzz_seconds" -le 0 ]; then
    echo "== 1d. fuzzing left out (FUZZ_SECONDS=$fuzz_seconds)"
    not_run+=("fuzzing (FUZZ_SECONDS=$fuzz_seconds)")
    return
  fi
  leg_start "1d. fuzzing zorbe for ${fuzz_seconds}s"
  # The configure step checks that clang can link a libFuzzer target; the
  # CTest test fuzz runs it, printing any crashing input.
  CC=clang CXX=clang++ cmake -S . -B out-fuzz -DCMAKE_BUILD_TYPE=Debug \
    -DDUZEROR_FUZZ=ON -DDUZEROR_FUZZ_SECONDS="$fuzz_seconds" \
    -DDUZEROR_TESTS=OFF -DDUZEROR_BENCH=OFF
  cmake --build out-fuzz -j "$jobs"
  ctest --test-dir out-fuzz -V
  leg_end
}

fresh_leg() {
  leg_start "2. fresh machine: minimal Debian 12 root"
  "${as_root[@]}" ci/fresh-leg.sh
  leg_end
}

# What the Tcl 9 leg's root holds: both Tcl majors with their Thread
# packages, and everything the suites need.
tcl9_packages=(tcl9.0-dev tcl9.0-thread tcl8.6-dev tcl-thread tcllib
               cmake g++ make libgtest-dev libgmp-dev valgrind man-db git)
tcl9_leg() {
  leg_start "3. Tcl 9: minimal Debian 13 root"
  if [ ! -f ci/tcl9-leg.sh ]; then
    echo "check.sh: ci/tcl9-leg.sh is missing, so Tcl 9 cannot be tested" >&2
    exit 1
  fi
  "${as_root[@]}" ci/debian-root.sh trixie "${tcl9_packages[@]}" -- bash ci/tcl9-leg.sh
  leg_end
}

# Windows x64: both Tcls, cross-built and run under Wine.
windows_leg() {
  leg_start "4. Windows: mingw-w64 builds for Tcl 8.6 and Tcl 9.0 under Wine"
  bash ci/windows-leg.sh
  leg_end
}

# 5. The dispatched release build on an emulated processor without AVX2.
pre_avx2_leg() {
  leg_start "5. pre-AVX2 processor: qemu-x86_64 -cpu Nehalem"
  # The build of 1a (made here when this leg runs alone).
  cmake -S . -B out -DCMAKE_BUILD_TYPE=Release -DDUZEROR_SIMD=ON "${strict[@]}"
  cmake --build out -j "$jobs"
  ci/pre-avx2-leg.sh out
  leg_end
}

# 6. A 32-bit build and its whole CTest suite in a native i386 root.
i386_packages=(cmake g++ make tcl-dev tcl-thread libgtest-dev libgmp-dev valgrind man-db)
i386_leg() {
  leg_start "6. i386: native 32-bit Debian 12 root"
  "${as_root[@]}" ci/debian-root.sh --arch i386 bookworm "${i386_packages[@]}" -- \
    env DUZEROR_NO_SKIP=1 sh -ec "
      test \"\$(dpkg --print-architecture)\" = i386
      cmake -S . -B out -DCMAKE_BUILD_TYPE=Release -DDUZEROR_REQUIRE_TESTS=ON
      cmake --build out -j $jobs
      ctest --test-dir out --output-on-failure -j $jobs"
  leg_end
}

# 7. 64-bit big-endian: the s390x cross build, tested under qemu-user.
#    Its build folder's path has spaces, which the cross build's sysroot
#    then has too.
s390x_leg() {
  leg_start "7. s390x (big-endian): cross build, tests under qemu-user"
  "${as_root[@]}" ci/s390x-leg.sh "out-s390x/path with spaces"
  leg_end
}

# 8. The source tarball and the Debian packages, built and installed in
#    fresh Debian 12 and 13 roots.
debian_leg() {
  leg_start "8. Debian packages and the source tarball: Debian 12 and 13 roots"
  "${as_root[@]}" ci/debian-leg.sh
  leg_end
}

for leg in "${legs[@]}"; do
  "${leg}_leg"
done
for leg in "${all_legs[@]}"; do
  [[ " ${legs[*]} " == *" $leg "* ]] || not_run+=("the $leg leg")
done

echo "== times"
printf '   %s\n' "${timings[@]}" "total: $SECONDS s"
if [ ${#not_run[@]} -eq 0 ]; then
  echo "== all tests passed"
else
  echo "== the tests that ran passed; NOT a complete run, left out:"
  printf '   %s\n' "${not_run[@]}"
fi
