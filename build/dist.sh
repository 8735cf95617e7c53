#!/bin/sh
# dist.sh <source folder> <tarball> -- the source tarball duZeror1.0.tar.gz:
# a folder duZeror1.0 with the files of the source tree, which configure,
# build and test with neither git nor a network.  In a git checkout the
# files are the ones git tracks (as they are in the working tree), and
# their time is the last commit's; elsewhere (an unpacked tarball), every
# file but build folders and configure's output, at $SOURCE_DATE_EPOCH or
# the newest file's time.  Owners, order and times are fixed, so that one
# tree gives the same bytes.  Needs GNU tar and gzip.  Run by `make dist`.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 <source folder> <tarball>" >&2; exit 2; }
src=$(cd "$1" && pwd)
case $2 in
  /*) out=$2 ;;
  *) out=$(pwd)/$2 ;;
esac
name=duZeror1.0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  git -C "$src" ls-files >"$tmp/all"
  mtime=$(git -C "$src" log -1 --format=%ct)
else
  (cd "$src" && find . \( -name 'out*' -o -name '_build*' -o -name .git \
      -o -name Makefile -o -name Makefile.tmp -o -name '*.swp' \
      -o -name "$name.tar.gz" \) -prune -o ! -type d -print | sed 's|^\./||') >"$tmp/all"
  mtime=${SOURCE_DATE_EPOCH:-$(cd "$src" && find . -type f -printf '%T@\n' |
      sort -n | tail -n 1 | cut -d. -f1)}
fi
# Files deleted from the working tree but still tracked are left out.
while IFS= read -r f; do
  if [ -e "$src/$f" ]; then
    printf '%s\n' "$f"
  fi
done <"$tmp/all" >"$tmp/files"
mkdir "$tmp/$name"
tar -C "$src" -cf - -T "$tmp/files" | tar -C "$tmp/$name" -xf -
tar -C "$tmp" --sort=name --mtime="@$mtime" --owner=0 --group=0 --numeric-owner \
    --mode=go-w --format=gnu -cf - "$name" | gzip -9n >"$out.part"
mv "$out.part" "$out"
echo "dist.sh: $out ($(wc -l <"$tmp/files") files)"
