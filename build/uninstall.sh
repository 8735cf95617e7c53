#!/bin/sh
# uninstall.sh <build folder> -- removes what `cmake --install <build
# folder>` puts in place, under $DESTDIR when it is set: the files that an
# install of the same build into an empty folder makes, then the duZeror1.0
# folder if that leaves it empty.  Run by `make uninstall`.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 <build folder>" >&2; exit 2; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$1" >/dev/null
(cd "$stage" && find . ! -type d) | while IFS= read -r f; do
  f=${DESTDIR:-}${f#.}
  if [ -e "$f" ] || [ -L "$f" ]; then
    rm -f "$f"
    echo "removed $f"
  fi
done
(cd "$stage" && find . -type d -name duZeror1.0) | while IFS= read -r d; do
  rmdir "${DESTDIR:-}${d#.}" 2>/dev/null || true
done
