#!/bin/sh
# ./configure, as a Tcl extension's user runs it: an unknown option or a
# wrong folder is an error that names it, and each option reaches the
# CMake setting it stands for (each run in a folder of its own, CMake's
# configure step only).
#   configure_test.sh <source dir> <folder of tclConfig.sh>
set -eu
src=$1
tcldir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=1; }

refused() { # <text the message must hold> <option ...>: configure must fail
  want=$1
  shift
  if (cd "$tmp" && "$src/configure" "$@") >"$tmp/out" 2>&1; then
    fail "configure $* succeeded"
  elif ! grep -q -e "$want" "$tmp/out"; then
    fail "configure $*: the message does not name '$want': $(cat "$tmp/out")"
  fi
}
refused "unknown option: --enable-bogus" --enable-bogus
refused "unknown option: -x" --prefix=/opt/p -x
refused "/no/such: no tclConfig.sh" --with-tcl=/no/such
refused "/no/such: no tcl.h" --with-tclinclude=/no/such
refused "--prefix needs a value" --prefix
refused "--libdir must be an absolute path" --libdir=lib
"$src/configure" --help | grep -q -e "--with-tcl=DIR" || fail "--help does not list --with-tcl"

configured() { # <name> <option ...>: configure in $tmp/<name>
  name=$1
  shift
  mkdir "$tmp/$name"
  (cd "$tmp/$name" && "$src/configure" --with-tcl="$tcldir" "$@") >"$tmp/$name.log" 2>&1 ||
    { cat "$tmp/$name.log"; fail "configure $* failed"; return 1; }
}
expect() { # <name> <cache entry> <value>
  got=$(sed -n "s/^$2:[A-Z]*=//p" "$tmp/$1/_build/CMakeCache.txt")
  [ "$got" = "$3" ] || fail "$1: $2 is '$got', not '$3'"
}
if configured all --prefix=/opt/p --libdir=/opt/l --mandir=/opt/m --disable-simd; then
  expect all CMAKE_INSTALL_PREFIX /opt/p
  expect all DUZEROR_PACKAGE_DIR /opt/l
  expect all CMAKE_INSTALL_MANDIR /opt/m
  expect all DUZEROR_SIMD OFF
  expect all DUZEROR_TCL_CONFIG_DIR "$tcldir"
  grep -q '^TCLSH = /' "$tmp/all/Makefile" || fail "the Makefile names no tclsh"
fi
if configured eprefix --exec-prefix /opt/e; then
  expect eprefix DUZEROR_PACKAGE_DIR /opt/e/lib
  expect eprefix CMAKE_INSTALL_PREFIX /usr/local
  expect eprefix DUZEROR_SIMD ON
fi
if configured plain; then
  expect plain DUZEROR_PACKAGE_DIR ""
  expect plain CMAKE_INSTALL_MANDIR share/man
fi
[ "$fails" -eq 0 ] && echo "configure: options and errors as documented"
exit "$fails"
