#!/usr/bin/env bash
# The prefix given when configuring and the one given when installing lead
# to the same layout.  A second build tree is configured with another
# CMAKE_INSTALL_PREFIX; each tree is then installed (under DESTDIR) with
# its own prefix and with the other's through --prefix, and the file lists
# under each prefix must agree.
#   install_layout.sh <source dir> <build dir> <cmake -D options of the build>...
set -euo pipefail
src=$1
build=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

prefix_a=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
prefix_b=/opt/duzeror-layout-test
[ "$prefix_a" != "$prefix_b" ] || prefix_b=/opt/duzeror-layout-test-2
cmake -S "$src" -B "$tmp/b" -DCMAKE_INSTALL_PREFIX="$prefix_b" \
      -DDUZEROR_TESTS=OFF -DDUZEROR_BENCH=OFF "$@" >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/b" --target duZeror10 >"$tmp/build.log" 2>&1 ||
  { cat "$tmp/build.log"; exit 1; }

layout() { # <destdir> <prefix>: the installed files, relative to the prefix
  (cd "$1$2" && find . -type f | LC_ALL=C sort)
}
fails=0
compare() { # <what> <prefix> <tree configured with it> <another tree>
  local what=$1 prefix=$2 tree=$3 other=$4
  local d1=$tmp/d-configured d2=$tmp/d-install-time
  rm -rf "$d1" "$d2"
  DESTDIR=$d1 cmake --install "$tree" >/dev/null
  DESTDIR=$d2 cmake --install "$other" --prefix "$prefix" >/dev/null
  if [ "$(layout "$d1" "$prefix")" != "$(layout "$d2" "$prefix")" ]; then
    echo "FAIL $what: configured with $prefix, then installed:"
    layout "$d1" "$prefix"
    echo "installed with --prefix $prefix:"
    layout "$d2" "$prefix"
    fails=1
  elif ! layout "$d1" "$prefix" | grep -q '/duZeror1.0/pkgIndex.tcl$'; then
    echo "FAIL $what: no duZeror1.0/pkgIndex.tcl under $prefix"
    fails=1
  else
    echo "same layout under $prefix: $(layout "$d1" "$prefix" | tr "\n" " ")"
  fi
}
compare "the build's own prefix" "$prefix_a" "$build" "$tmp/b"
compare "another prefix" "$prefix_b" "$tmp/b" "$build"
exit $fails
