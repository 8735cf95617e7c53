#!/usr/bin/env bash
# A new user's first steps, on a fresh machine: in a minimal Debian 12 root
# with only g++ cmake make tcl-dev git installed (no Tk, no GoogleTest, no
# GMP), clone the tree into a folder whose path has a space, run the
# README's first command as it is written there, then the tests that these
# tools allow (CTest), install with cmake --install and require the package
# from a clean tclsh.  Needs root (ci/debian-root.sh makes the root; see
# there).
#
#   ci/fresh-leg.sh            runs the whole proof
#   ci/fresh-leg.sh --inside   the steps inside the root (used by the above)
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  cd "$(dirname "$0")/.."
  exec ci/debian-root.sh bookworm g++ cmake make tcl-dev git -- \
    bash ci/fresh-leg.sh --inside
fi

fail() { echo "fresh machine: FAIL: $*" >&2; exit 1; }

# The root holds what a new user would have, and nothing the build must not need.
for p in tk-dev tk8.6-dev libgtest-dev libgmp-dev; do
  if dpkg -s "$p" >/dev/null 2>&1; then
    fail "the root has $p installed; the proof needs a machine without it"
  fi
done

# A clean clone of the tree as it is now (/src is a copy of the working tree).
rm -rf /work
mkdir /work
cp -a /src /work/tree
git -C /work/tree init -q
git -C /work/tree add -A
git -C /work/tree -c user.name=duZeror -c user.email=duzeror@localhost commit -qm tree
# A space in the path, as in many a user's folders: nothing may split it.
clone="/work/new user/duZeror"
git clone -q /work/tree "$clone"
cd "$clone"

# The README's set-up line, the first line of its sh blocks that starts
# with apt-get install, must name what this root holds (git aside).
setup=$(awk '/^```sh$/ { inblock = 1; next } /^```/ { inblock = 0 }
             inblock && /^apt-get install / { print; exit }' README.md)
[ "$setup" = "apt-get install g++ cmake make tcl-dev" ] \
  || fail "the README's set-up line is now '$setup'; check that this root still fits it"
# The README's first command: the first line of its sh blocks that starts
# with cmake.
first=$(awk '/^```sh$/ { inblock = 1; next } /^```/ { inblock = 0 }
             inblock && /^cmake / { print; exit }' README.md)
case $first in
  "cmake -S . -B out && cmake --build out --target example") ;;
  *) fail "the README's first command is now '$first'; check this proof still fits it" ;;
esac
echo "== fresh machine: $first"
if ! bash -c "$first" 2>&1 | tee /work/first.log; then
  fail "the README's first command failed"
fi
grep -q '^duZeror 1.0 loaded' /work/first.log || fail "the example did not run"
notes=$(grep -c 'tests left out for want of their tools' /work/first.log || true)
[ "$notes" -eq 1 ] || fail "configure said $notes times which tests it leaves out, not once"

echo "== fresh machine: ctest --test-dir out, in $clone"
ctest --test-dir out --output-on-failure -j 4 || fail "the tests that these tools allow failed in $clone"

echo "== fresh machine: cmake --install out"
rm -rf /usr/local/lib/tcltk/duZeror1.0 /usr/local/lib/duZeror1.0
cmake --install out
cd /
got=$(env -i PATH=/usr/bin:/bin HOME=/nonexistent tclsh <<'TCL'
puts [package require duZeror]
puts [zorbe [string repeat 9 40] + 1]
puts [zorbe {( 1 + 2 ) * 3}]
TCL
)
want="1.0
1$(printf '%040d' 0)
9"
[ "$got" = "$want" ] || fail "clean tclsh after the install printed:
$got
instead of:
$want"
echo "== fresh machine: package require duZeror works from a clean tclsh after the install"
