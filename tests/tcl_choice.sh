#!/usr/bin/env bash
# How a build folder chooses its Tcl, on two stand-in Tcls (a tclConfig.sh,
# a tcl.h and empty library files each, the real tclsh behind their tclsh)
# in a temporary folder; only the configure step runs:
#   1. the first configure finds Tcl 9.0 and builds tcl9duZeror10.so;
#   2. with Tcl 8.6 now found first, the folder keeps Tcl 9.0, says so and
#      names the option that picks the other;
#   3. -DDUZEROR_TCL_VERSION=8.6 switches it, says so, and drops the
#      binary built for Tcl 9.0;
#   4. a tcl.h of Tcl 9.0 with the tclConfig.sh of Tcl 8.6 stops the
#      configure step with a message that names both.
#   tcl_choice.sh <source dir> <tclsh> [cmake option ...]   (the compilers)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <source dir> <tclsh> [cmake option ...]" >&2; exit 2; }
src=$1 tclsh=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

fake_tcl() { # <x.y>
  local v=$1 p=$tmp/tcl$1
  mkdir -p "$p/lib" "$p/include" "$p/bin"
  cat >"$p/lib/tclConfig.sh" <<CONF
TCL_VERSION='$v'
TCL_MAJOR_VERSION='${v%.*}'
TCL_MINOR_VERSION='${v#*.}'
TCL_PREFIX='$p'
TCL_EXEC_PREFIX='$p'
TCL_INCLUDE_SPEC='-I$p/include'
TCL_LIB_FILE='libtcl$v.so'
TCL_LIB_SPEC='-L$p/lib -ltcl$v'
TCL_STUB_LIB_FILE='libtclstub$v.a'
TCL_STUB_LIB_SPEC='-L$p/lib -ltclstub$v'
TCL_STUB_LIB_PATH='$p/lib/libtclstub$v.a'
CONF
  printf '#define TCL_MAJOR_VERSION %s\n#define TCL_MINOR_VERSION %s\n' "${v%.*}" "${v#*.}" \
    >"$p/include/tcl.h"
  : >"$p/lib/libtcl$v.so"
  : >"$p/lib/libtclstub$v.a"
  printf '#!/bin/sh\nexec "%s" "$@"\n' "$tclsh" >"$p/bin/tclsh$v"
  chmod +x "$p/bin/tclsh$v"
}
fake_tcl 8.6
fake_tcl 9.0

configure() { # <build dir> <log> [cmake option ...]
  local out=$1 log=$2
  shift 2
  cmake -S "$src" -B "$out" -DDUZEROR_TESTS=OFF -DDUZEROR_BENCH=OFF "$@" >"$log" 2>&1
}
expect() { # <log> <text>
  grep -qF -- "$2" "$1" || { cat "$1"; fail "the configure step did not say: $2"; }
}

b=$tmp/out
configure "$b" "$tmp/1.log" "$@" -DCMAKE_PREFIX_PATH="$tmp/tcl9.0" \
  || { cat "$tmp/1.log"; fail "the first configure failed"; }
expect "$tmp/1.log" "duZeror for Tcl 9.0: tcl9duZeror10.so"
: >"$b/tcl9duZeror10.so"   # as if built

configure "$b" "$tmp/2.log" "$@" -DCMAKE_PREFIX_PATH="$tmp/tcl8.6;$tmp/tcl9.0" \
  || { cat "$tmp/2.log"; fail "the second configure failed"; }
expect "$tmp/2.log" "keeps Tcl 9.0 from $tmp/tcl9.0/lib/tclConfig.sh"
expect "$tmp/2.log" "would now choose Tcl 8.6 from $tmp/tcl8.6/lib/tclConfig.sh"
expect "$tmp/2.log" "-DDUZEROR_TCL_CONFIG_DIR=$tmp/tcl8.6/lib"
expect "$tmp/2.log" "duZeror for Tcl 9.0: tcl9duZeror10.so"

configure "$b" "$tmp/3.log" "$@" -DDUZEROR_TCL_VERSION=8.6 \
  || { cat "$tmp/3.log"; fail "the third configure failed"; }
expect "$tmp/3.log" "changes from Tcl 9.0 from $tmp/tcl9.0/lib/tclConfig.sh to Tcl 8.6 from $tmp/tcl8.6/lib/tclConfig.sh"
expect "$tmp/3.log" "duZeror for Tcl 8.6: duZeror10.so"
[ ! -e "$b/tcl9duZeror10.so" ] || fail "the binary built for Tcl 9.0 is still in $b"

if configure "$tmp/mixed" "$tmp/4.log" "$@" -DDUZEROR_TCL_CONFIG_DIR="$tmp/tcl8.6/lib" \
     -DTCL_INCLUDE_PATH="$tmp/tcl9.0/include"; then
  cat "$tmp/4.log"
  fail "a tcl.h of Tcl 9.0 with the tclConfig.sh of Tcl 8.6 configured"
fi
expect "$tmp/4.log" "$tmp/tcl9.0/include/tcl.h is Tcl 9.0's"
expect "$tmp/4.log" "$tmp/tcl8.6/lib/tclConfig.sh is Tcl 8.6's"
echo "a build folder keeps its Tcl, says when it changes, and refuses a tcl.h of another Tcl"
