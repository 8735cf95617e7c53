#!/usr/bin/env bash
# Installs the build into a temporary prefix, then, from a fresh tclsh in
# another directory that sees only that prefix, requires the package and
# computes with it, directly and through the Safe Base.
#   install_test.sh <build dir> <tclsh>
set -euo pipefail
build=$1
tclsh=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
index=$(find "$tmp/prefix" -path '*/duZeror1.0/pkgIndex.tcl' | head -n 1)
[ -n "$index" ] || { echo "no duZeror1.0/pkgIndex.tcl under the prefix"; exit 1; }
pkgfolder=$(dirname "$index")
[ -f "$tmp/prefix/share/man/mann/zorbe.n" ] || { echo "manual page not installed"; exit 1; }

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
cat > check.tcl <<'TCL'
lassign $argv pkgfolder
set fails 0
proc expect {what got want} {
    if {$got ne $want} {
        puts "FAIL $what: got {$got}, want {$want}"
        incr ::fails
    }
}
expect "package require" [package require duZeror] 1.0
# Tcl 9 loads its own binary, named after Tcl's convention for Tcl 9.
if {[package vsatisfies [package provide Tcl] 9]} {
    set binary tcl9duZeror10[info sharedlibextension]
} else {
    set binary duZeror10[info sharedlibextension]
}
expect "loaded from the prefix" [package ifneeded duZeror 1.0] \
    [list load [file join $pkgfolder $binary] Duzeror]
expect "product" [zorbe 12 * -3] -36
expect "expression" [zorbe {( 1 + 2 ) * 3}] 9
expect "long sum" [zorbe [string repeat 9 500] + 1] 1[string repeat 0 500]

set access [list $tcl_library $pkgfolder]
if {[package vsatisfies [package provide Tcl] 9]} {
    # Tcl 9's Safe Base no longer derives auto_path from -accessPath by
    # default; it takes the safe interpreter's auto_path from -autoPath.
    set s [::safe::interpCreate -accessPath $access -autoPath $access]
} else {
    set s [::safe::interpCreate -accessPath $access]
}
expect "safe package require" [$s eval {package require duZeror}] 1.0
expect "safe product" [$s eval {zorbe 7 / -2}] -3
expect "safe expression" [$s eval {zorbe {2 * 3 + 4 * 5}}] 26
expect "safe interp is safe" [interp issafe $s] 1
::safe::interpDelete $s
if {$fails} { exit 1 }
puts "installed package works from [pwd]"
TCL
env -u DUZEROR_LIBRARY TCLLIBPATH="$(dirname "$pkgfolder")" "$tclsh" check.tcl "$pkgfolder"
