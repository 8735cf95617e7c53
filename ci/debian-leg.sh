#!/usr/bin/env bash
# The source tarball and the Debian packages, each tried as its users
# would, in fresh Debian 12 and Debian 13 roots (ci/debian-root.sh):
#
#   ci/debian-leg.sh            the whole leg, as root (./check.sh runs it)
#
# 1. Here: ./configure && make dist in out-debian/dist, which makes
#    duZeror1.0.tar.gz from the files git tracks; a second make dist a
#    second later must give the same bytes.
# 2. For Debian 12 (bookworm) and Debian 13 (trixie), side by side, each
#    with its own log:
#    a. in a root with the build dependencies and lintian, but without git
#       and without a network (unshare -n): the tarball configures, builds,
#       passes make test (no test skipped), installs under DESTDIR and
#       uninstalls, makes a tarball of the same files with make dist, and
#       on 13 also configures for Tcl 9.0 (--with-tcl) in
#       a folder of its own and passes make test there; then
#       dpkg-buildpackage -us -uc -b builds the packages from it (as
#       duzeror_1.0.orig.tar.gz): tcl-duzeror, and tcl9.0-duzeror on 13;
#       lintian on the .changes must report no error and no warning;
#    b. in a fresh root: apt-get install ./<package>.deb for each, then, with
#       no TCLLIBPATH, package require duZeror from tclsh8.6 (and tclsh9.0
#       on 13) through tests/installed.tcl, which also forgets and requires
#       it again, and checks the files where Debian's Tcl/Tk policy puts
#       them.
# The packages and the lintian reports stay in out-debian/<suite>/.
#
#   ci/debian-leg.sh --build <suite>     step 2a, inside the root
#   ci/debian-leg.sh --install <suite>   step 2b, inside the root
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "debian-leg: $*" >&2; exit 1; }

# The binary packages of a suite.
packages_of() { # <suite>
  case $1 in
    bookworm) echo tcl-duzeror ;;
    *) echo tcl-duzeror tcl9.0-duzeror ;;
  esac
}

# --- inside a build root --------------------------------------------------
build_inside() {
  local suite=$1 tarball=/export/duZeror1.0.tar.gz
  ! command -v git >/dev/null || fail "the build root has git; the tarball must build without it"
  [ -f "$tarball" ] || fail "no $tarball"
  rm -rf /work && mkdir /work && cd /work
  echo "== $suite: the tarball, with no git and no network: configure, make, make test, install"
  tar -xzf "$tarball"
  unshare -n sh -ec '
    cd duZeror1.0
    ./configure --prefix=/usr >/work/configure.log 2>&1 || { cat /work/configure.log; exit 1; }
    make -j4 >/work/make.log 2>&1 || { cat /work/make.log; exit 1; }
    DUZEROR_NO_SKIP=1 make test >/work/test.log 2>&1 || { cat /work/test.log; exit 1; }
    tail -n 1 /work/test.log
    make install DESTDIR=/work/stage >/dev/null
    test -f /work/stage/usr/share/man/mann/zorbe.n
    find /work/stage -name pkgIndex.tcl -path "*/duZeror1.0/*" | grep -q .
    make uninstall DESTDIR=/work/stage >/dev/null
    left=$(find /work/stage -type f)
    [ -z "$left" ] || { echo "make uninstall left: $left"; exit 1; }
    # Without git, make dist takes the tree as it is: the same files.
    make dist >/dev/null
    tar -tzf duZeror1.0.tar.gz | sort >/work/again.list
    tar -tzf /export/duZeror1.0.tar.gz | sort >/work/first.list
    cmp -s /work/first.list /work/again.list ||
      { echo "make dist in the unpacked tarball holds other files:"; diff /work/first.list /work/again.list; exit 1; }'
  if [ "$suite" != bookworm ]; then
    echo "== $suite: the tarball in a folder of its own, ../configure --with-tcl=/usr/lib/tcl9.0"
    mkdir /work/tcl9
    unshare -n sh -ec '
      cd /work/tcl9
      ../duZeror1.0/configure --with-tcl=/usr/lib/tcl9.0 >configure.log 2>&1 || { cat configure.log; exit 1; }
      grep -qx "TCLSH = /usr/bin/tclsh9.0" Makefile
      make -j4 >make.log 2>&1 || { cat make.log; exit 1; }
      DUZEROR_NO_SKIP=1 make test >test.log 2>&1 || { cat test.log; exit 1; }
      grep "^Tcl 9" test.log
      tail -n 1 test.log'
  fi
  echo "== $suite: dpkg-buildpackage -us -uc -b, with no network"
  cp "$tarball" duzeror_1.0.orig.tar.gz
  mv duZeror1.0 duzeror-1.0-tree
  mkdir duzeror-1.0 && tar -C duzeror-1.0 --strip-components=1 -xzf duzeror_1.0.orig.tar.gz
  (cd duzeror-1.0 && unshare -n dpkg-buildpackage -us -uc -b) >build.log 2>&1 \
    || { tail -n 60 build.log; fail "dpkg-buildpackage failed on $suite"; }
  grep -E "^(dpkg-deb: building|[0-9]+ passed, |[0-9]+% tests passed)" build.log || true
  local changes
  changes=$(ls duzeror_1.0-1_*.changes)
  echo "== $suite: lintian $changes"
  lintian --info --display-info --fail-on error,warning "$changes" >lintian.log 2>&1 || {
    cat lintian.log; fail "lintian reports errors or warnings on $suite"; }
  cat lintian.log
  local p want got
  for p in $(packages_of "$suite"); do
    ls "${p}_1.0-1_"*.deb >/dev/null 2>&1 || fail "no package $p on $suite"
  done
  want=$(packages_of "$suite" | tr ' ' '\n' | sort)
  got=$(ls ./*.deb | sed 's|^\./||; s|_.*||' | grep -v -- '-dbgsym$' | sort)
  [ "$want" = "$got" ] || fail "$suite built the packages $(echo $got), expected $(echo $want)"
  for p in $(packages_of "$suite"); do
    cp "${p}_1.0-1_"*.deb /export/
  done
  cp lintian.log /export/
  # For the fresh root, which has no dpkg-architecture.
  dpkg-architecture -qDEB_HOST_MULTIARCH >/export/multiarch
}

# --- inside a fresh root ---------------------------------------------------
install_inside() {
  local suite=$1 ma p debs=()
  ma=$(cat /export/multiarch)
  for p in $(packages_of "$suite"); do
    debs+=("$(ls /export/"${p}"_1.0-1_*.deb)")
  done
  echo "== $suite: apt-get install ${debs[*]}"
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends -o APT::Keep-Downloaded-Packages=true \
    "${debs[@]}" >/tmp/install.log 2>&1 || { cat /tmp/install.log; fail "apt-get install failed"; }
  local dirs=("tcl-duzeror:8.6:/usr/lib/tcltk/$ma/duZeror1.0:zorbe.3tcl.gz"
              "tcl9.0-duzeror:9.0:/usr/lib/tcltk/$ma/tcl9duZeror1.0:zorbe9.3tcl.gz")
  local entry pkg version folder page got
  for entry in "${dirs[@]}"; do
    IFS=: read -r pkg version folder page <<<"$entry"
    [[ " $(packages_of "$suite") " == *" $pkg "* ]] || continue
    dpkg -L "$pkg" | grep -qx "$folder/pkgIndex.tcl" || fail "$pkg has no $folder/pkgIndex.tcl"
    dpkg -L "$pkg" | grep -qx "/usr/share/man/man3/$page" || fail "$pkg has no man3/$page"
    [ -f "/usr/share/doc/$pkg/copyright" ] || fail "$pkg has no copyright file"
    echo "== $suite: package require duZeror from tclsh$version, no TCLLIBPATH"
    (cd / && env -i PATH=/usr/bin:/bin HOME=/nonexistent "tclsh$version" /src/tests/installed.tcl "$folder") \
      || fail "the installed $pkg does not work from tclsh$version"
  done
}

case ${1:-} in
  --build) build_inside "$2"; exit ;;
  --install) install_inside "$2"; exit ;;
  "") ;;
  *) echo "usage: $0 [--build <suite> | --install <suite>]" >&2; exit 2 ;;
esac

# --- the leg, here -----------------------------------------------------------
out=$PWD/out-debian
rm -rf "$out"
mkdir -p "$out/dist"
echo "== ./configure && make dist"
(cd "$out/dist" && ../../configure >configure.log 2>&1 && make dist) \
  || { cat "$out/dist/configure.log"; fail "make dist failed"; }
[ -f "$out/dist/duZeror1.0.tar.gz" ] || fail "make dist made no duZeror1.0.tar.gz"
cp "$out/dist/duZeror1.0.tar.gz" "$out/first.tar.gz"
sleep 1
(cd "$out/dist" && make dist >/dev/null)
cmp -s "$out/first.tar.gz" "$out/dist/duZeror1.0.tar.gz" || fail "two runs of make dist made different bytes"

# tcl-thread (and tcl9.0-thread) for the tarball's thread.test, which
# must not be skipped.
build_deps=(build-essential debhelper cmake tcl8.6-dev tcl-thread lintian)
suite_leg() { # <suite>: its build root, then its fresh root
  local suite=$1 deps=("${build_deps[@]}")
  [ "$suite" = bookworm ] || deps+=(tcl9.0-dev tcl9.0-thread)
  mkdir -p "$out/$suite"
  cp "$out/dist/duZeror1.0.tar.gz" "$out/$suite/"
  ci/debian-root.sh --export "$out/$suite" "$suite" "${deps[@]}" -- \
    bash ci/debian-leg.sh --build "$suite" &&
  ci/debian-root.sh --export "$out/$suite" "$suite" -- \
    bash ci/debian-leg.sh --install "$suite"
}
pids=()
for suite in bookworm trixie; do
  suite_leg "$suite" >"$out/$suite.log" 2>&1 &
  pids+=("$!")
done
rc=0
i=0
for suite in bookworm trixie; do
  status=0
  wait "${pids[i]}" || status=$?
  i=$((i + 1))
  echo "== Debian packages on $suite: $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
  grep -E '^(== |[0-9]+ passed|Tcl |[EWI]: |debian-leg: )' "$out/$suite.log" | sed 's/^/   /'
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$out/$suite.log"
    rc=1
  fi
done
[ "$rc" -eq 0 ] || fail "the Debian packages failed (logs: $out/<suite>.log)"
echo "== Debian leg passed: bookworm (tcl-duzeror), trixie (tcl-duzeror, tcl9.0-duzeror)"
