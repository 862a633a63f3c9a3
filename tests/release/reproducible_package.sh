#!/bin/sh
# SPDX-License-Identifier: MIT
# Two clones of the tree at two paths of different lengths, each built and
# packaged as the README says, with no SOURCE_DATE_EPOCH set: the two
# packages are the same bytes. The clones share the tree's last commit and
# carry its files as they are now, changes not yet committed included.
#
#   sh tests/release/reproducible_package.sh
source=$(cd "$(dirname "$0")/../.." && pwd) || exit 1
work=$(mktemp -d /tmp/velmora-twice.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH
jobs=${JOBS:-2}

# A clone of the last commit (outside git: an empty directory), with the
# tree's files laid over it.
copy_tree() {
  if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    git clone --quiet --shared --no-checkout "$source" "$1" || return 1
  else
    mkdir -p "$1" || return 1
  fi
  tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=__pycache__ -cf - . |
    tar -C "$1" -xf -
}

for place in one "the/second/clone/lies/deeper"; do
  tree="$work/$place/velmora"
  log="$work/$(echo "$place" | tr / -).log"
  if ! { copy_tree "$tree" &&
         cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF &&
         cmake --build "$tree/build" -j "$jobs" &&
         (cd "$tree/build" && cpack -G DEB); } >"$log" 2>&1; then
    cat "$log"
    echo "the build in $tree failed"
    exit 1
  fi
done

set -- "$work"/one/velmora/build/velmora_*.deb
first=$1
set -- "$work"/the/second/clone/lies/deeper/velmora/build/velmora_*.deb
second=$1
cmp -s "$first" "$second" && exit 0
echo "two builds of one tree made different packages:"
ls -l "$first" "$second"
for deb in "$first" "$second"; do
  mkdir "$deb.x" && dpkg-deb -R "$deb" "$deb.x"
done
diff -r "$first.x" "$second.x"
exit 1
