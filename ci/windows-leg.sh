#!/usr/bin/env bash
# Cross-builds duZeror for Windows x64 with mingw-w64 and tests it under Wine,
# for Tcl 8.6 and Tcl 9.0, with the AVX2 kernels and without.
#
#   ci/windows-leg.sh          (from a clean clone; ./check.sh runs it)
#
# 1. Windows builds of Tcl 8.6 and Tcl 9.0 (the win/ folder of Debian's
#    tcl8.6 and tcl9.0 source packages), of GMP (Debian's gmp) and of
#    GoogleTest (/usr/src/googletest of libgtest-dev), each made once and kept
#    in ${XDG_CACHE_HOME:-~/.cache}/duzeror/windows/<release>/<name>-<version>;
#    a build found there is used without asking the network.  The sources
#    come through apt-get source from deb.debian.org, from stable releases
#    only: the one this machine runs, then Debian 13 (trixie), for what the
#    former lacks (tcl9.0 on Debian 12).  Each release's index is read into
#    an apt configuration of this script's own in a temporary folder,
#    removed on every way out (apt's own lists and settings stay untouched;
#    no root needed); its versions are tried newest first, since the
#    archive drops superseded source files before their index entries.  An
#    index or a download that fails is named with apt's reason and what to
#    do.
# 2. For Tcl 9.0 and Tcl 8.6, each with the AVX2 kernels and without:
#    configure with build/mingw-w64.cmake, build, and run the whole CTest
#    suite under Wine, in a Wine prefix of this run's own (GoogleTest of the
#    number core against GMP and of an embedded interpreter, PE exports and
#    imports, the tcltest suite through tclsh90.exe resp. tclsh86.exe,
#    install, install layout, manual page), and the example.  thread.test
#    is left out, named, and it is the only one: Debian's sources give no
#    Thread package for Windows.  valgrind runs programs of this machine
#    only, so its tests do not exist here.
# 3. The windows_zip target: duZeror-1.0-windows-x64.zip with both DLLs
#    (stripped), LICENSE and README.txt; made twice, a second later, with
#    the same bytes; unpacked into a folder on auto_path and used from
#    tclsh86.exe and tclsh90.exe, directly and in a safe interpreter
#    (tests/installed.tcl).
# Stops with a non-zero exit at the first failure.  Needs (Debian packages,
# ci/install-deps.sh --leg windows installs them): g++-mingw-w64-x86-64
# wine64 (Debian 13: wine) dpkg-dev m4 gcc cmake make groff zip
# libgtest-dev debian-archive-keyring, and network access to
# deb.debian.org for a cold cache.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

cache=${XDG_CACHE_HOME:-$HOME/.cache}/duzeror/windows
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
host=x86_64-w64-mingw32

fail() { echo "windows-leg: $*" >&2; exit 1; }
trap 'echo "windows-leg: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR

# --- tools -------------------------------------------------------------------
need() { # <command> <Debian package>
  command -v "$1" >/dev/null || fail "$1 is missing; install the Debian package $2"
}
need $host-gcc-posix g++-mingw-w64-x86-64
need $host-g++-posix g++-mingw-w64-x86-64
need $host-objdump binutils-mingw-w64-x86-64
need apt-get apt
need dpkg-source dpkg-dev
need cmake cmake
need make make
need gcc gcc            # GMP and Tcl 9 build helper programs for this machine
need m4 m4              # GMP's assembly sources
need groff groff
need zip zip            # Tcl 9's script library, a zip archive inside its DLL
[ -f /usr/src/googletest/CMakeLists.txt ] \
  || fail "/usr/src/googletest is missing; install the Debian package libgtest-dev"
wine=""
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null; then
    wine=$(command -v "$w")
    break
  fi
done
[ -n "$wine" ] || fail "no wine64; install the Debian package wine64 (Debian 13: wine)"
export DUZEROR_WINE=$wine

tmp=$(mktemp -d)
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    WINEPREFIX=$WINEPREFIX "$(dirname "$wine")/wineserver" -k 2>/dev/null \
      || wineserver -k 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- Debian sources, through an apt configuration of this script's own --------
# The releases the sources come from, in turn: the stable release this
# machine runs (from /etc/os-release; testing and unstable have no
# VERSION_ID and are passed over, their indexes expire and their versions
# vanish), then Debian 13 (trixie), the first release with tcl9.0.
# DUZEROR_SOURCE_SUITES (space-separated) names others instead.
mirror=http://deb.debian.org/debian
suites=()
if [ -n "${DUZEROR_SOURCE_SUITES:-}" ]; then
  read -r -a suites <<<"$DUZEROR_SOURCE_SUITES"
else
  own=$( (. /etc/os-release 2>/dev/null &&
          [ "${ID:-}" = debian ] && [ -n "${VERSION_ID:-}" ] && echo "${VERSION_CODENAME:-}") || true)
  [ -n "$own" ] && [ "$own" != trixie ] && suites+=("$own")
  suites+=(trixie)
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || fail "$keyring is missing; install the Debian package debian-archive-keyring"

# apt_opts_of <suite>: sets apt_opts to an apt configuration of its own for
# the sources of <suite>, and reads that suite's index once.  Returns 1,
# with the reason in index_error[<suite>], when the index cannot be read.
declare -A index_state=() index_error=()
apt_opts_of() {
  local suite=$1 dir=$tmp/apt-$1
  apt_opts=(-o Dir::Etc::SourceList="$dir/sources.list"
            -o Dir::Etc::SourceParts="$dir/none"
            -o Dir::State::Lists="$dir/lists"
            -o Dir::Cache="$dir/cache"
            -o Debug::NoLocking=1 -q)
  # As root, apt would hand the downloads to its user _apt, who cannot
  # write into this temporary folder.
  [ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
  case ${index_state[$suite]:-} in
    ok) return 0 ;;
    failed) return 1 ;;
  esac
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/none"
  echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$dir/sources.list"
  echo "== reading the source index of Debian $suite ($mirror)"
  if apt-get "${apt_opts[@]}" update >"$dir/update.log" 2>&1 &&
     ! grep -qE '^(E: |W: (Failed to fetch|Some index files failed))' "$dir/update.log"; then
    index_state[$suite]=ok
    return 0
  fi
  index_state[$suite]=failed
  index_error[$suite]=$(grep -E '^(E|W|Err):' "$dir/update.log" | head -n 5 || true)
  [ -n "${index_error[$suite]}" ] || index_error[$suite]=$(tail -n 5 "$dir/update.log")
  echo "   cannot read it:" >&2
  sed 's/^/     /' <<<"${index_error[$suite]}" >&2
  return 1
}
versions_of() { # <source package>: the versions the index lists, newest first
  apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null \
    | sed -n 's/^Version: //p' | sort -u | sort_versions
}
sort_versions() { # newest first, by dpkg's order
  local -a vs
  mapfile -t vs
  local i j t
  for ((i = 1; i < ${#vs[@]}; i++)); do
    for ((j = i; j > 0; j--)); do
      if dpkg --compare-versions "${vs[j]}" gt "${vs[j-1]}"; then
        t=${vs[j]}; vs[j]=${vs[j-1]}; vs[j-1]=$t
      else
        break
      fi
    done
  done
  [ ${#vs[@]} -eq 0 ] || printf '%s\n' "${vs[@]}"
}
# Unpacks <package>=<version> into <dir>, from the cached files when they are
# there; returns 1, apt's complaint in $tmp/source.log, when the archive no
# longer has them.
unpack_source() { # <package> <version> <dir>
  local pkg=$1 ver=$2 dir=$3 files=$cache/sources/$1_${2#*:}
  if [ ! -f "$files/.complete" ]; then
    rm -rf "$files" && mkdir -p "$files"
    (cd "$files" && apt-get "${apt_opts[@]}" source --download-only "$pkg=$ver") \
      >"$tmp/source.log" 2>&1 || { rm -rf "$files"; return 1; }
    touch "$files/.complete"
  fi
  rm -rf "$dir"
  dpkg-source --no-check -x "$files"/*.dsc "$dir" >"$tmp/unpack.log" 2>&1 \
    || { cat "$tmp/unpack.log"; fail "dpkg-source could not unpack $pkg $ver"; }
}
# provide <source package> <builder>: sets $prefix to the Windows build of
# <source package> in the cache, <cache>/<suite>/<package>-<version>, from
# the first of the suites that has one there (its newest version); or else
# builds, with <builder> <unpacked source> <prefix>, the newest version that
# the first suite listing the package still has.  A warm cache needs no
# network.
provide() {
  local pkg=$1 builder=$2 suite ver key d
  local -a cached vers
  local -A no_files=()
  for suite in "${suites[@]}"; do
    cached=()
    for d in "$cache/$suite/$pkg"-*/.complete; do
      [ -f "$d" ] || continue
      d=${d%/.complete}
      cached+=("${d##*/$pkg-}")
    done
    [ ${#cached[@]} -gt 0 ] || continue
    mapfile -t vers < <(printf '%s\n' "${cached[@]}" | sort_versions)
    prefix=$cache/$suite/$pkg-${vers[0]}
    echo "== $pkg ${vers[0]} (Debian $suite) for Windows: cached in $prefix"
    return
  done
  for suite in "${suites[@]}"; do
    apt_opts_of "$suite" || continue
    mapfile -t vers < <(versions_of "$pkg")
    if [ ${#vers[@]} -eq 0 ]; then
      echo "== Debian $suite has no source package $pkg"
      continue
    fi
    for ver in "${vers[@]}"; do
      key=$pkg-${ver#*:}
      prefix=$cache/$suite/$key
      if ! unpack_source "$pkg" "$ver" "$tmp/src-$key"; then
        echo "== $pkg $ver (Debian $suite): cannot download its files, trying the next version:" >&2
        { grep -E '^(E|W|Err):' "$tmp/source.log" || tail -n 3 "$tmp/source.log"; } \
          | head -n 5 | sed 's/^/     /' >&2
        continue
      fi
      echo "== building $pkg $ver (Debian $suite) for Windows into $prefix"
      local t0=$SECONDS
      rm -rf "$prefix"
      mkdir -p "$cache/$suite"
      ("$builder" "$tmp/src-$key" "$prefix") >"$tmp/build-$key.log" 2>&1 \
        || { tail -n 40 "$tmp/build-$key.log"; fail "building $key for Windows failed"; }
      touch "$prefix/.complete"
      rm -rf "$tmp/src-$key"
      echo "   built in $((SECONDS - t0)) s"
      return
    done
    no_files[$suite]=${vers[*]}
  done
  local why="" s
  for s in "${suites[@]}"; do
    if [ "${index_state[$s]:-}" = failed ]; then
      why+="
  Debian $s: the index at $mirror could not be read:
$(sed 's/^/    /' <<<"${index_error[$s]}")"
    elif [ -n "${no_files[$s]:-}" ]; then
      why+="
  Debian $s: it lists $pkg ${no_files[$s]}, but their source files could not be downloaded
    (the archive removes the files of a superseded version at a point release, a little
    before its index says so: running again later helps)"
    else
      why+="
  Debian $s: its index lists no source package $pkg"
    fi
  done
  fail "no Debian release gives the sources of $pkg, which the Windows build needs, and the" \
       "cache ($cache/<release>/$pkg-<version>) holds no build of it.${why}
  What to do: let this machine reach deb.debian.org over HTTP (behind a proxy, set" \
       "http_proxy); check that its clock is right (apt refuses an index dated in the" \
       "future); or name releases that have $pkg with DUZEROR_SOURCE_SUITES, such as" \
       "DUZEROR_SOURCE_SUITES=trixie."
}

# The builders run where a failure does not stop the script (their output
# goes to a log), hence the chains of &&.
build_tcl() { # <source> <prefix>
  cd "$1/win" &&
    ./configure --host=$host --enable-64bit --prefix="$2" &&
    make -j "$jobs" &&
    make install
}
build_gmp() { # <source> <prefix>: static, for decnum_test alone
  # Debian's source leaves out the manual (doc/), which the shipped
  # configure still names: an empty folder for it to recurse into.
  mkdir -p "$1/doc" &&
    printf '.DEFAULT:\n\t@:\n' >"$1/doc/Makefile.in" &&
    cd "$1" &&
    ./configure --host=$host --enable-static --disable-shared --prefix="$2" &&
    make -j "$jobs" &&
    make install
}
build_googletest() { # <source> <prefix>
  cmake -S "$1" -B "$1/out" -DCMAKE_TOOLCHAIN_FILE="$source_dir/build/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$2" &&
    cmake --build "$1/out" -j "$jobs" &&
    cmake --install "$1/out"
}

# One run at a time fills the cache.
mkdir -p "$cache"
exec 8>"$cache/.lock"
flock 8
provide tcl8.6 build_tcl
tcl86=$prefix
provide tcl9.0 build_tcl
tcl90=$prefix
provide gmp build_gmp
gmp=$prefix
gtest_version=$(dpkg-query -W -f '${Version}' libgtest-dev 2>/dev/null) \
  || fail "libgtest-dev is not installed"
gtest=$cache/googletest-$gtest_version
if [ ! -f "$gtest/.complete" ]; then
  echo "== building googletest-$gtest_version for Windows into $gtest"
  t0=$SECONDS
  rm -rf "$gtest" "$tmp/googletest"
  cp -r /usr/src/googletest "$tmp/googletest"
  (build_googletest "$tmp/googletest" "$gtest") >"$tmp/build-googletest.log" 2>&1 \
    || { tail -n 40 "$tmp/build-googletest.log"; fail "building GoogleTest for Windows failed"; }
  touch "$gtest/.complete"
  echo "   built in $((SECONDS - t0)) s"
else
  echo "== googletest-$gtest_version for Windows: cached in $gtest"
fi

# --- duZeror for Windows, tested under Wine -----------------------------------
# One Wine prefix for this run, made by the first program that runs.
export WINEPREFIX=$tmp/wineprefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A skipped test is a failure here; thread.test is left out by name instead.
export DUZEROR_NO_SKIP=1
runner=$source_dir/ci/wine-run.sh

# The tests every Windows build must have; valgrind's are not among them
# (it runs programs of this machine only).
want_tests="decnum_test embed_test install_layout install_test manpage module_symbols tcltest"

windows_build() { # <build folder> <tcl prefix> <x.y> <ON|OFF: AVX2 kernels> [cmake option ...]
  local out=$1 tcl=$2 version=$3 simd=$4 t0=$SECONDS
  shift 4
  echo "== Tcl $version for Windows, AVX2 kernels $simd: configure, build and test in $out/ under Wine"
  cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$source_dir/build/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DDUZEROR_REQUIRE_TESTS=ON -DDUZEROR_BENCH=OFF \
        -DDUZEROR_SIMD="$simd" -DDUZEROR_LEAVE_OUT=thread.test -DDUZEROR_TCL_CONFIG_DIR="$tcl/lib" \
        -DGTest_DIR="$gtest/lib/cmake/GTest" \
        -DGMP_INCLUDE_DIR="$gmp/include" -DGMP_LIBRARY="$gmp/lib/libgmp.a" \
        "$@" >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "configuring $out failed"; }
  grep -q "^-- duZeror for Tcl $version: " "$tmp/configure.log" \
    || { cat "$tmp/configure.log"; fail "$out is not configured for Tcl $version"; }
  cmake --build "$out" -j "$jobs" >"$tmp/build.log" 2>&1 \
    || { cat "$tmp/build.log"; fail "building $out failed"; }
  local have
  have=$(ctest --test-dir "$out" -N | sed -n 's/^ *Test *#[0-9]*: //p' | LC_ALL=C sort | tr '\n' ' ')
  [ "$have" = "$want_tests " ] || fail "$out has the tests '$have', expected '$want_tests'"
  ctest --test-dir "$out" --output-on-failure -j "$jobs"
  cmake --build "$out" --target example
  echo "   $out: $((SECONDS - t0)) s"
}

echo "== left out, and only this: thread.test (Debian's sources give no Thread package for Windows)"
windows_build out-windows-tcl90 "$tcl90" 9.0 ON
windows_build out-windows-tcl86 "$tcl86" 8.6 ON -DDUZEROR_OTHER_BUILD="$source_dir/out-windows-tcl90"
windows_build out-windows-tcl90-portable "$tcl90" 9.0 OFF
windows_build out-windows-tcl86-portable "$tcl86" 8.6 OFF

# --- the zip, unpacked and used as a Windows user would ------------------------
zip_name=duZeror-1.0-windows-x64.zip
echo "== $zip_name, unpacked into a folder on auto_path, used from tclsh86.exe and tclsh90.exe"
cmake --build out-windows-tcl86 --target windows_zip
zip=out-windows-tcl86/$zip_name
[ -f "$zip" ] || fail "the windows_zip target made no $zip"
cp "$zip" "$tmp/first.zip"
sleep 1
touch out-windows-tcl86/pkgIndex.tcl
cmake --build out-windows-tcl86 --target windows_zip >/dev/null
cmp -s "$zip" "$tmp/first.zip" || fail "two runs of the windows_zip target made different bytes"
mkdir "$tmp/lib"
(cd "$tmp/lib" && cmake -E tar xf "$source_dir/$zip")
listing=$(cd "$tmp/lib" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./duZeror1.0/LICENSE ./duZeror1.0/README.txt ./duZeror1.0/duZeror10.dll ./duZeror1.0/pkgIndex.tcl"
want+=" ./duZeror1.0/tcl9duZeror10.dll ./duZeror1.0/zorbe.html "
[ "$listing" = "$want" ] || fail "$zip holds '$listing', expected '$want'"
for dll in duZeror10.dll tcl9duZeror10.dll; do
  $host-objdump -t "$tmp/lib/duZeror1.0/$dll" | grep -qx 'no symbols' \
    || fail "$dll in $zip is not stripped"
done
! grep -q 'CreationDate' "$tmp/lib/duZeror1.0/zorbe.html" || fail "zorbe.html in $zip carries a date"
cmp -s LICENSE "$tmp/lib/duZeror1.0/LICENSE" || fail "LICENSE in $zip is not the source's"
grep -q '<h2>SYNOPSIS' "$tmp/lib/duZeror1.0/zorbe.html" \
  || fail "zorbe.html in $zip is not the manual page"
mkdir "$tmp/elsewhere"
for sh in "$tcl86/bin/tclsh86.exe" "$tcl90/bin/tclsh90.exe"; do
  (cd "$tmp/elsewhere" &&
   env -u DUZEROR_LIBRARY TCLLIBPATH="{$tmp/lib}" "$runner" "$sh" \
       "$source_dir/tests/installed.tcl" "$tmp/lib/duZeror1.0") \
    || fail "the unpacked $zip_name does not work from $(basename "$sh")"
done
echo "== Windows leg passed: Tcl 9.0 and 8.6, AVX2 kernels on and off, and $zip_name"
