#!/usr/bin/env bash
# Builds and tests duZeror for Tcl 9 and for Tcl 8.6 side by side, then
# installs both into one duZeror1.0 folder and uses it from both tclshs.
#
#   ci/tcl9-leg.sh          (from the source root)
#
# Needs a Debian-like machine with Tcl 9's and Tcl 8.6's development files:
#   tcl9.0-dev tcl9.0-thread tcl8.6-dev tcl-thread tcllib cmake g++ make
#   libgtest-dev libgmp-dev valgrind man-db
# Steps, stopping at the first failure (non-zero exit):
#   1. for 9.0 and 8.6: configure out-tcl9/ resp. out-tcl8/ for that Tcl
#      (Tcl 9 by DUZEROR_TCL_VERSION, Tcl 8 by DUZEROR_TCL_CONFIG_DIR), build,
#      run the whole CTest suite (tcltest suite through that tclsh, embedded
#      interpreter, threads, Safe Base, install, manual page, ...) with
#      DUZEROR_NO_SKIP=1, and the example script;
#   2. tests/install_test.sh with both builds: install them into one
#      temporary prefix and check, from tclsh8.6 and tclsh9.0, package
#      require and computations (tests/installed.tcl), directly and in a
#      safe interpreter, each loading its own binary from the shared folder
#      and refusing the other's;
#   3. install each build alone and check that the other Tcl's package
#      require says "can't find package duZeror".
# TCL9_VERSION and TCL8_VERSION (default 9.0 and 8.6) choose other versions.
set -euo pipefail
cd "$(dirname "$0")/.."

tcl9=${TCL9_VERSION:-9.0}
tcl8=${TCL8_VERSION:-8.6}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 5 ] && jobs=5
# A skipped test is a failure here, on both Tcls.
export DUZEROR_NO_SKIP=1

fail() { echo "tcl9-leg: $*" >&2; exit 1; }
trap 'echo "tcl9-leg: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
for sh in "tclsh$tcl9" "tclsh$tcl8"; do
  command -v "$sh" >/dev/null || fail "no $sh on PATH (Debian: tcl${tcl9}-dev and tcl${tcl8}-dev)"
done

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# Tcl 9 by its version, Tcl 8 by the folder of its tclConfig.sh (as
# --with-tcl names it), so that both ways of choosing a Tcl are used.
for leg in "9:$tcl9:-DDUZEROR_TCL_VERSION=$tcl9" "8:$tcl8:-DDUZEROR_TCL_CONFIG_DIR=/usr/lib/tcl$tcl8"; do
  IFS=: read -r major version choice <<<"$leg"
  out=out-tcl$major
  echo "== Tcl $version: configure ($choice), build and test in $out/"
  # DUZEROR_REQUIRE_TESTS: a test whose tool is missing fails the configure
  # step instead of being left out.
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release "$choice" \
        -DDUZEROR_REQUIRE_TESTS=ON --no-warn-unused-cli | tee "$log/$out.log"
  grep -q "^-- Tcl $version from .*tclsh /usr/bin/tclsh$version\$" "$log/$out.log" \
    || fail "$out is not configured with Tcl $version and tclsh$version"
  cmake --build "$out" -j "$jobs"
  ctest --test-dir "$out" --output-on-failure
  cmake --build "$out" --target example
done

echo "== both builds installed into one folder, used from tclsh$tcl8 and tclsh$tcl9"
tests/install_test.sh out-tcl8 "$(command -v "tclsh$tcl8")" out-tcl9 "$(command -v "tclsh$tcl9")" \
  || fail "the shared install does not work from tclsh$tcl8 and tclsh$tcl9"
echo "== one build installed alone: the other Tcl finds no duZeror"
for pair in "8:tclsh$tcl9" "9:tclsh$tcl8"; do
  only=$log/only${pair%%:*}
  cmake --install "out-tcl${pair%%:*}" --prefix "$only" >/dev/null
  folder=$(dirname "$(find "$only" -path '*/duZeror1.0/pkgIndex.tcl')")
  got=$(cd "$log" && echo 'puts [list [catch {package require duZeror} m] $m]' |
        env -u DUZEROR_LIBRARY TCLLIBPATH="{$(dirname "$folder")}" "${pair#*:}")
  [ "$got" = "1 {can't find package duZeror}" ] \
    || fail "only the Tcl ${pair%%:*} build installed: ${pair#*:} says: $got"
done
echo "== Tcl $tcl9 and Tcl $tcl8 legs passed"
