#!/usr/bin/env bash
# Builds and tests duZeror for Tcl 9 and for Tcl 8.6 side by side, then
# installs both into one duZeror1.0 folder and uses it from both tclshs.
#
#   build/tcl9-leg.sh          (from the source root)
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
#   2. install both builds into one temporary prefix and check, from tclsh8.6
#      and tclsh9.0, package require and a computation, directly and in a
#      safe interpreter, each loading its own binary from the shared folder.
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

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Tcl 9 by its version, Tcl 8 by the folder of its tclConfig.sh (as
# --with-tcl names it), so that both ways of choosing a Tcl are used.
for leg in "9:$tcl9:-DDUZEROR_TCL_VERSION=$tcl9" "8:$tcl8:-DDUZEROR_TCL_CONFIG_DIR=/usr/lib/tcl$tcl8"; do
  IFS=: read -r major version choice <<<"$leg"
  out=out-tcl$major
  echo "== Tcl $version: configure ($choice), build and test in $out/"
  # DUZEROR_REQUIRE_TESTS: a test whose tool is missing fails the configure
  # step instead of being left out.
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release "$choice" \
        -DDUZEROR_REQUIRE_TESTS=ON --no-warn-unused-cli | tee "$tmp/$out.log"
  grep -q "^-- Tcl $version from .*tclsh /usr/bin/tclsh$version\$" "$tmp/$out.log" \
    || fail "$out is not configured with Tcl $version and tclsh$version"
  cmake --build "$out" -j "$jobs"
  ctest --test-dir "$out" --output-on-failure
  cmake --build "$out" --target example
done

echo "== both builds installed into one folder, used from tclsh$tcl8 and tclsh$tcl9"
cmake --install out-tcl8 --prefix "$tmp/prefix" >/dev/null
cmake --install out-tcl9 --prefix "$tmp/prefix" >/dev/null
folders=$(find "$tmp/prefix" -type d -name duZeror1.0)
[ "$(printf '%s\n' "$folders" | grep -c .)" -eq 1 ] \
  || fail "the two builds did not install into one duZeror1.0 folder: $folders"
pkgfolder=$folders
for f in pkgIndex.tcl duZeror10.so tcl9duZeror10.so; do
  [ -f "$pkgfolder/$f" ] || fail "$f missing from $pkgfolder"
done
cmp -s out-tcl8/pkgIndex.tcl out-tcl9/pkgIndex.tcl \
  || fail "the two builds wrote different pkgIndex.tcl files"

mkdir "$tmp/elsewhere"
cat > "$tmp/elsewhere/check.tcl" <<'TCL'
lassign $argv pkgfolder
set fails 0
proc expect {what got want} {
    if {$got ne $want} {
        puts "FAIL $what: got {$got}, want {$want}"
        incr ::fails
    }
}
if {[package vsatisfies [package provide Tcl] 9]} {
    set own tcl9duZeror10.so
    set other duZeror10.so
} else {
    set own duZeror10.so
    set other tcl9duZeror10.so
}
expect "package require" [package require duZeror] 1.0
expect "own binary" [package ifneeded duZeror 1.0] \
    [list load [file join $pkgfolder $own] Duzeror]
expect "product" [zorbe 12 * -3] [expr {12 * -3}]
set big [string repeat 987654321 50]
expect "long product" [zorbe $big * -$big] [expr {$big * -$big}]
expect "expression" [zorbe {( 1 + 2 ) * 3}] 9

# The other Tcl's binary is refused with an error, in a fresh interpreter.
set c [interp create]
expect "other binary refused" \
    [list [catch {load [file join $pkgfolder $other] Duzeror $c}] \
         [llength [$c eval info commands zorbe]]] {1 0}
interp delete $c

set access [list $tcl_library $pkgfolder]
if {[package vsatisfies [package provide Tcl] 9]} {
    # Tcl 9's Safe Base takes auto_path from -autoPath, not -accessPath.
    set s [::safe::interpCreate -accessPath $access -autoPath $access]
} else {
    set s [::safe::interpCreate -accessPath $access]
}
expect "safe interp is safe" [interp issafe $s] 1
expect "safe package require" [$s eval {package require duZeror}] 1.0
expect "safe product" [$s eval {zorbe 7 / -2}] -3
expect "safe expression" [$s eval {zorbe {2 * 3 + 4 * 5}}] 26
::safe::interpDelete $s
if {$fails} { exit 1 }
puts "Tcl [info patchlevel]: duZeror from $pkgfolder/$own, directly and in a safe interpreter"
TCL
for sh in "tclsh$tcl8" "tclsh$tcl9"; do
  (cd "$tmp/elsewhere" &&
   env -u DUZEROR_LIBRARY TCLLIBPATH="$(dirname "$pkgfolder")" "$sh" check.tcl "$pkgfolder") \
    || fail "the shared install does not work from $sh"
done
echo "== Tcl $tcl9 and Tcl $tcl8 legs passed"
