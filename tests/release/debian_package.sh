#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package made from a build directory, checked as a user and a
# distribution would take it: cpack -G DEB makes velmora_VERSION_ARCH.deb,
# lintian finds no error and no warning in it, it holds the programs
# (hardened), the manual pages, the documents, the example menu and the
# completions, and its version is the one the programs show.
#
#   sh tests/release/debian_package.sh BUILD_DIR
build=${1:?usage: debian_package.sh BUILD_DIR}
work=$(mktemp -d /tmp/velmora-package.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
deb="$work/velmora_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  fail "no velmora_${version}_${arch}.deb; cpack made:"
  ls "$work"
  exit 1
fi

# lintian leaves temporary directories of its own behind; they go with ours.
mkdir "$work/tmp"
TMPDIR="$work/tmp" lintian "$deb" >"$work/lintian.log" 2>&1
if grep -E '^[EW]: ' "$work/lintian.log"; then
  fail "lintian found the errors or warnings above"
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in usr/bin/velmora usr/bin/vlm \
    usr/share/man/man1/velmora.1.gz usr/share/man/man1/vlm.1.gz \
    usr/share/man/man5/velmora.5.gz \
    usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz \
    usr/share/doc/velmora/examples/MAIN.MNU \
    usr/share/bash-completion/completions/velmora \
    usr/share/bash-completion/completions/vlm; do
  grep -qx "[.]/$path" "$work/contents" || fail "the package lacks /$path"
done

dpkg-deb -x "$deb" "$work/root"
for program in velmora vlm; do
  file="$work/root/usr/bin/$program"
  [ -f "$file" ] || continue
  shown=$("$file" --version | head -n 1)
  [ "$shown" = "$program (Velmora) $version" ] || fail "$program --version says '$shown', the package $version"
  readelf -h "$file" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
  readelf -d "$file" | grep -q 'BIND_NOW' || fail "$program is not linked with -z now"
  readelf -lW "$file" | grep -q 'GNU_RELRO' || fail "$program has no read-only relocations"
  nm -D "$file" | grep -q '__[a-z]*_chk' || fail "$program calls no fortified function"
done
exit "$failed"
