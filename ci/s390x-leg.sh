#!/usr/bin/env bash
# Cross-builds duZeror for s390x (64-bit, big-endian) and runs its CTest
# suite, tcltest suites included, under qemu-user.
#
#   ci/s390x-leg.sh [build folder]      (default out-s390x)
#
# 1. The sysroot: the s390x packages of this machine's Debian release (that
#    of its cross compiler) that the build and the tests need (Tcl with its
#    Thread package, GoogleTest, GMP, the C and C++ libraries, and what they
#    depend on), fetched by an apt-get with its own
#    settings (the machine's apt is left alone) and unpacked with dpkg-deb
#    into <build folder>/sysroot, afresh every run.  The .debs and apt's
#    lists stay in ${XDG_CACHE_HOME:-$HOME/.cache}/duzeror/roots
#    (DUZEROR_ROOT_CACHE overrides it) for the next run.
# 2. A binfmt_misc handler of this run's own sends s390x binaries to
#    qemu-s390x, so that the tclsh processes that tests/all.tcl starts run
#    too; QEMU_LD_PREFIX points qemu at the sysroot, where the s390x tclsh
#    finds its libraries and its script library (init.tcl, tcltest).  The
#    handler is removed on every way out.
# 3. Configure with build/s390x-linux-gnu.cmake, build, and run CTest
#    (no valgrind: this machine's valgrind cannot run s390x code).
#
# Needs root (binfmt_misc), g++-s390x-linux-gnu, qemu-user, apt-get and
# network access to deb.debian.org unless the cache holds everything.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-out-s390x}
cache=${DUZEROR_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duzeror/roots}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
export DUZEROR_NO_SKIP=1

fail() { echo "s390x-leg: $*" >&2; exit 1; }
for tool in s390x-linux-gnu-g++:g++-s390x-linux-gnu qemu-s390x:qemu-user \
            apt-get:apt dpkg-deb:dpkg cmake:cmake; do
  command -v "${tool%%:*}" >/dev/null \
    || fail "${tool%%:*} is missing; install the Debian package ${tool#*:}"
done
[ "$(id -u)" -eq 0 ] || fail "must run as root (it registers a binfmt_misc handler)"

# The sysroot comes from the Debian release that this machine runs, the one
# its cross compiler comes from: the compiler's own libstdc++ and the C
# library it was built against then match the sysroot's, which run the
# tests.  DUZEROR_S390X_SUITE names another release.
suite=${DUZEROR_S390X_SUITE:-$( (. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}") || true)}
[ -n "$suite" ] || fail "cannot tell this machine's Debian release (no VERSION_CODENAME in" \
  "/etc/os-release); name the one its s390x cross compiler comes from with DUZEROR_S390X_SUITE"
gcc_major=$(s390x-linux-gnu-g++ -dumpversion | cut -d. -f1)
apt_state=$cache/apt-$suite-s390x
debs=$cache/debs/$suite-s390x
packages=(libc6-dev "libstdc++-$gcc_major-dev" tcl8.6-dev tcl-thread libgtest-dev libgmp-dev)

# -- 1. the sysroot ----------------------------------------------------------
mkdir -p "$apt_state/lists/partial" "$apt_state/etc/preferences.d" \
         "$apt_state/etc/apt.conf.d" "$debs/partial"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  >"$apt_state/etc/sources.list"
: >"$apt_state/status"   # nothing is installed in the sysroot as apt sees it
apt_s390x=(apt-get -q
  -o Dir::Etc="$apt_state/etc" -o Dir::State="$apt_state"
  -o Dir::State::status="$apt_state/status" -o Dir::Cache="$apt_state"
  -o Dir::Cache::archives="$debs" -o Debug::NoLocking=true -o APT::Sandbox::User=root
  -o APT::Architecture=s390x -o APT::Architectures=s390x
  -o pkgCacheGen::Essential=none -o APT::Install-Recommends=false)
exec 9>"$cache/$suite-s390x.lock"
flock 9   # one run at a time over the shared cache
echo "== s390x sysroot: fetching Debian's $suite packages (cache $debs)"
"${apt_s390x[@]}" update >"$apt_state/update.log" 2>&1 &&
  ! grep -qE '^(E: |W: (Failed to fetch|Some index files failed))' "$apt_state/update.log" \
  || { cat "$apt_state/update.log" >&2
       fail "cannot read the index of Debian $suite's s390x packages at deb.debian.org (apt's" \
            "words above): this machine must reach deb.debian.org over HTTP (behind a proxy," \
            "set http_proxy), or name another release with DUZEROR_S390X_SUITE"; }
if ! "${apt_s390x[@]}" install -y --download-only "${packages[@]}" 2>&1 | tee "$apt_state/install.log"; then
  if grep -q '404 *Not Found' "$apt_state/install.log"; then
    fail "deb.debian.org's index of Debian $suite names s390x packages that its pool does not" \
         "have (404 Not Found above): the s390x builds of a release's newest updates can reach" \
         "a mirror after its index does.  Nothing on this machine is wrong: run the leg again" \
         "later.  (Another release, DUZEROR_S390X_SUITE=<release>, only serves when its C++" \
         "library is at least as new as that of s390x-linux-gnu-g++ $gcc_major.)"
  fi
  fail "Debian $suite's s390x packages ${packages[*]} could not be downloaded (apt's words" \
       "above): this machine must reach deb.debian.org over HTTP (behind a proxy, set http_proxy)"
fi
# The files of exactly the versions apt chose, and only those.
mapfile -t files < <("${apt_s390x[@]}" -s install "${packages[@]}" |
  awk '/^Inst / && match($0, /\[[a-z0-9]+\]\)/) {
         a = substr($0, RSTART + 1, RLENGTH - 3)
         v = $3; sub(/^\(/, "", v); gsub(/:/, "%3a", v)
         print $2 "_" v "_" a ".deb" }')
[ ${#files[@]} -gt 0 ] || fail "apt-get chose no s390x packages"
flock -u 9

sysroot=$PWD/$out/sysroot
rm -rf "$sysroot"
mkdir -p "$sysroot"
echo "== s390x sysroot: unpacking ${#files[@]} packages into $sysroot"
for f in "${files[@]}"; do
  [ -f "$debs/$f" ] || fail "$f was not downloaded"
  dpkg-deb -x "$debs/$f" "$sysroot"
done
# Absolute links (libm.so -> /lib/s390x-linux-gnu/libm.so.6) point into the sysroot.
while IFS= read -r -d '' link; do
  ln -sfn "$sysroot$(readlink "$link")" "$link"
done < <(find "$sysroot" -type l -lname '/*' -print0)
tclsh=$sysroot/usr/bin/tclsh8.6
[ -x "$tclsh" ] || fail "no tclsh8.6 in the sysroot"

# -- 2. the binfmt_misc handler ----------------------------------------------
binfmt=/proc/sys/fs/binfmt_misc
mounted_binfmt=0
handler=duzeror-s390x-$$
remove_handler() {
  if [ -e "$binfmt/$handler" ]; then
    echo -1 >"$binfmt/$handler" || echo "s390x-leg: could not remove $binfmt/$handler" >&2
  fi
  if [ "$mounted_binfmt" -eq 1 ] && [ -z "$(ls "$binfmt" | grep -v -x -e register -e status)" ]; then
    umount "$binfmt" || true
  fi
}
# The build and the tests run in a process group of their own, in the
# background, so that a signal stops all of them at once, and only then
# does the handler go.
child=""
run() {
  local rc=0
  setsid -w "$@" &
  child=$!
  wait "$child" || rc=$?
  child=""
  return "$rc"
}
on_signal() {
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  exit "$1"
}
trap remove_handler EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP
if [ ! -e "$binfmt/register" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc on $binfmt"
  mounted_binfmt=1
fi
# Handlers a killed run left behind (their process is gone).
for h in "$binfmt"/duzeror-s390x-*; do
  [ -e "$h" ] || continue
  kill -0 "${h##*-}" 2>/dev/null || echo -1 >"$h"
done
qemu=$(command -v qemu-s390x)
# The ELF header of a 64-bit big-endian s390 executable or shared object.
magic='\x7fELF\x02\x02\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x16'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff'
printf ':%s:M::%s:%s:%s:\n' "$handler" "$magic" "$mask" "$qemu" >"$binfmt/register"
export QEMU_LD_PREFIX=$sysroot DUZEROR_S390X_SYSROOT=$sysroot
got=$("$tclsh" <<<'puts "$tcl_platform(machine) $tcl_platform(byteOrder)"') \
  || fail "the sysroot's tclsh does not run through the binfmt_misc handler"
[ "$got" = "s390x bigEndian" ] || fail "the s390x tclsh says '$got'"
echo "== s390x: $tclsh runs through qemu-s390x ($got)"

# -- 3. build and test -------------------------------------------------------
# The sysroot's Tcl, named file by file: the paths in its tclConfig.sh are
# those of an s390x machine, not of this one.
multiarch=$sysroot/usr/lib/s390x-linux-gnu
run cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$PWD/build/s390x-linux-gnu.cmake" \
  -DCMAKE_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
  -DDUZEROR_TCL_CONFIG_DIR="$multiarch/tcl8.6" -DTCL_TCLSH="$tclsh" \
  -DTCL_INCLUDE_PATH="$sysroot/usr/include/tcl8.6" -DTCL_LIBRARY="$multiarch/libtcl8.6.so" \
  -DTCL_STUB_LIBRARY="$multiarch/libtclstub8.6.a" \
  -DDUZEROR_REQUIRE_TESTS=ON -DDUZEROR_BENCH=OFF --no-warn-unused-cli
run cmake --build "$out" -j "$jobs"
run ctest --test-dir "$out" --output-on-failure -j "$jobs"
echo "== s390x leg passed"
