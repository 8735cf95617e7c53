#!/usr/bin/env bash
# Installs one or more builds into one temporary prefix, then, from a fresh
# tclsh of each build in another directory that sees only that prefix, runs
# tests/installed.tcl: package require and computations, directly and
# through the Safe Base.  Several builds (Tcl 8's and Tcl 9's) must share
# one duZeror1.0 folder and one pkgIndex.tcl.
#   install_test.sh [--emulator <program>] <build dir> <tclsh> [<build dir> <tclsh>]...
# --emulator runs each tclsh through <program> (a cross build's tclsh*.exe
# under Wine, say).
set -euo pipefail
emulator=()
if [ "${1:-}" = --emulator ] && [ $# -ge 2 ]; then
  emulator=("$2")
  shift 2
fi
[ $# -ge 2 ] && [ $(($# % 2)) -eq 0 ] || {
  echo "usage: $0 [--emulator <program>] <build dir> <tclsh> [<build dir> <tclsh>]..." >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

args=("$@")
for ((i = 0; i < $#; i += 2)); do
  cmake --install "${args[i]}" --prefix "$tmp/prefix" >/dev/null
done
folders=$(find "$tmp/prefix" -type d -name duZeror1.0)
[ -n "$folders" ] || fail "no duZeror1.0 folder under the prefix"
[ "$(printf '%s\n' "$folders" | grep -c .)" -eq 1 ] \
  || fail "the builds did not install into one duZeror1.0 folder: $folders"
pkgfolder=$folders
[ -f "$tmp/prefix/share/man/mann/zorbe.n" ] || fail "manual page not installed"
[ -f "$pkgfolder/LICENSE" ] || fail "LICENSE not installed in $pkgfolder"
for ((i = 0; i < $#; i += 2)); do
  cmp -s "${args[i]}/pkgIndex.tcl" "$pkgfolder/pkgIndex.tcl" \
    || fail "${args[i]}/pkgIndex.tcl differs from the installed one"
done

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
for ((i = 1; i < $#; i += 2)); do
  env -u DUZEROR_LIBRARY TCLLIBPATH="{$(dirname "$pkgfolder")}" \
    "${emulator[@]}" "${args[i]}" "$here/installed.tcl" "$pkgfolder" \
    || fail "the installed package does not work from ${args[i]}"
done
