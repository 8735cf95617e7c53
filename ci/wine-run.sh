#!/bin/sh
# Runs a Windows program under Wine, quietly:
#   ci/wine-run.sh <program.exe> [argument ...]
# The toolchain file build/mingw-w64.cmake makes this CMake's emulator, so
# that CTest and the example run the cross-built programs and tclsh*.exe.
# DUZEROR_WINE names the wine binary (default: wine64 on PATH, then Debian
# 12's /usr/lib/wine/wine64, then wine).  WINEPREFIX and WINEPATH are
# passed on as set; Wine's own debugging output and its offers to install
# Mono and Gecko are turned off.
#
# A fault in the Windows program is Wine's exception: it prints its
# backtrace and exits with the exception's low byte (5 for an access
# violation).  Wine itself now and then dies of SIGSEGV as a program
# exits, after the program has done its work; that run is reported on
# standard error and made once more, and the second run's status is the
# one returned.
wine=${DUZEROR_WINE:-}
if [ -z "$wine" ]; then
  for w in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$w" >/dev/null 2>&1; then
      wine=$w
      break
    fi
  done
fi
if [ -z "$wine" ]; then
  echo "wine-run.sh: no wine64; install the Debian package wine64 (Debian 13: wine)" >&2
  exit 127
fi
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
"$wine" "$@"
status=$?
[ "$status" -eq 139 ] || exit "$status"
echo "wine-run.sh: $wine died of SIGSEGV running $*; running it once more" >&2
exec "$wine" "$@"
