#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package made from a build directory, checked as a user and a
# distribution would take it: cpack -G DEB makes velmora_VERSION_ARCH.deb,
# xz-compressed and dated by the source's last commit; lintian, its
# experimental tags included, finds no error and no warning in it; it holds
# the programs (hardened, as hardening-check sees them), the manual pages,
# the documents, the example menu and the completions; its copyright file
# covers the GCC runtime where the programs hold it; and its version is
# the one the programs show. Installed by root into a scratch root, a run
# by hand writes nothing into it and a purge leaves nothing behind.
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
TMPDIR="$work/tmp" lintian -E "$deb" >"$work/lintian.log" 2>&1
if grep -E '^[EWX]: ' "$work/lintian.log"; then
  fail "lintian found the errors or warnings above"
fi

ar t "$deb" | grep -qx 'data.tar.xz' || fail "the package's files are not xz-compressed"

# Every file carries one time: SOURCE_DATE_EPOCH, else the last commit's.
source=$(sed -n 's/^set(CPACK_VELMORA_SOURCE_DIR "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null)}
if [ -n "$epoch" ]; then
  stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  dpkg-deb --fsys-tarfile "$deb" | tar -tvf - --full-time --utc >"$work/times"
  if grep -v -F " $stamp " "$work/times"; then
    fail "the files above do not carry the time $stamp of the source's last commit"
  fi
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in usr/bin/velmora usr/bin/vlm \
    usr/share/man/man1/velmora.1.gz usr/share/man/man1/vlm.1.gz \
    usr/share/man/man5/velmora.5.gz \
    usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz \
    usr/share/doc/velmora/examples/MAIN.MNU \
    usr/share/bash-completion/completions/velmora \
    usr/share/bash-completion/completions/vlm \
    usr/share/zsh/vendor-completions/_vlm; do
  grep -qx "[.]/$path" "$work/contents" || fail "the package lacks /$path"
done

# Control-flow marks survive the link only where every object has them: a
# C library whose start files lack them leaves no program on this system
# marked, so there it is enough that Velmora's own code was compiled with
# them (its main begins at a branch target).
hardening=""
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
start_files=$("$compiler" -print-file-name=Scrt1.o 2>/dev/null)
if ! readelf -n "$start_files" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
  hardening="--nocfprotection"
  case $arch in
    amd64 | i386)
      objdump -d --disassemble=main "$build/bin/vlm" | grep -A1 '<main>:' | grep -q endbr ||
        fail "vlm was compiled without -fcf-protection" ;;
  esac
fi

dpkg-deb -x "$deb" "$work/root"
for program in velmora vlm; do
  file="$work/root/usr/bin/$program"
  [ -f "$file" ] || continue
  shown=$("$file" --version | head -n 1)
  [ "$shown" = "$program (Velmora) $version" ] || fail "$program --version says '$shown', the package $version"
  # shellcheck disable=SC2086
  hardening-check $hardening "$file" >"$work/hardening.log" 2>&1 || {
    cat "$work/hardening.log"
    fail "hardening-check finds $program lacking the above"
  }
  nm -D "$file" | grep -q '__[a-z]*_chk' || fail "$program calls no fortified function"
done

# The C++ runtime inside the programs brings its licence along.
copyright="$work/root/usr/share/doc/velmora/copyright"
if readelf -d "$work/root/usr/bin/vlm" | grep -q 'NEEDED.*libstdc++'; then
  if grep -q 'GCC Runtime Library Exception' "$copyright"; then
    fail "the copyright file names the GCC runtime, which the programs link dynamically"
  fi
else
  for text in 'libstdc++' 'libgcc' 'License: GPL-3+ with GCC-exception-3.1' \
      'GCC RUNTIME LIBRARY EXCEPTION' ' requirements of the license of GCC.' \
      '/usr/share/common-licenses/GPL-3'; do
    grep -q -F "$text" "$copyright" ||
      fail "the programs hold the GCC runtime; the copyright file lacks '$text'"
  done
fi
# Installed by root, the package takes nothing in: velmora run by hand
# writes no vlm.bat into /usr/bin, for a mistyped option or a menu file
# alike, and a purge leaves no file behind. dpkg installs into a root of
# the check's own, so the machine's /usr stays as it is.
if [ "$(id -u)" -eq 0 ]; then
  installed="$work/installed"
  mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates"
  : >"$installed/var/lib/dpkg/status"
  if dpkg --root="$installed" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
    printf '*a A\r\necho a\r\n' >"$work/X.MNU"
    (cd "$work" && env -u VELMORA_SESSION "$installed/usr/bin/velmora" --bogus) </dev/null >/dev/null 2>&1
    (cd "$work" && env -u VELMORA_SESSION "$installed/usr/bin/velmora" X.MNU) </dev/null >/dev/null 2>&1
    [ -e "$installed/usr/bin/vlm.bat" ] && fail "velmora run by hand as root wrote /usr/bin/vlm.bat"
    dpkg --root="$installed" --purge velmora >>"$work/dpkg.log" 2>&1 || fail "dpkg could not purge the package"
    left=$(find "$installed/usr" ! -type d 2>/dev/null)
    [ -z "$left" ] || fail "a purge left files behind: $left"
  else
    cat "$work/dpkg.log"
    fail "dpkg could not install the package"
  fi
fi
exit "$failed"
