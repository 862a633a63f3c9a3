#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's and the manual pages' recipes for a menu file from UTF-8 and
# back, taken from the documents as a user reads them and run as written:
# one text in all three; a menu written whole, or a non-zero status and
# the old menu file left as it was when a character has no Shift-JIS form
# (or a byte does not decode, on the way back).
#
#   sh tests/release/recipes.sh
cd "$(dirname "$0")/../.." || exit 1
work=$(mktemp -d /tmp/velmora-recipes.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

# The command that begins with "iconv -f FROM" in a text, with the lines
# that a trailing && continues, each without its indentation.
recipe() {
  awk -v start="iconv -f $1 " '
    taking { sub(/^ +/, ""); print; if (!/&&$/) exit; next }
    { line = $0; sub(/^ +/, "", line) }
    index(line, start) == 1 { taking = 1; print line; if (line !~ /&&$/) exit }'
}

for direction in UTF-8 CP932; do
  recipe "$direction" <README.md >"$work/README.$direction"
  [ -s "$work/README.$direction" ] || fail "README.md has no recipe from $direction"
  for page in man/velmora.1 man/velmora.5; do
    name=$(basename "$page")
    groff -man -Tascii -P-cbou -rLL=200n "$page" | recipe "$direction" >"$work/$name.$direction"
    cmp -s "$work/README.$direction" "$work/$name.$direction" || {
      fail "$page's recipe from $direction is not the README's:"
      diff "$work/README.$direction" "$work/$name.$direction"
    }
  done
done

# Runs the recipe from $1 in the directory $2 with sh; its exit status.
run() {
  (cd "$2" && sh "$work/README.$1") >"$work/run.log" 2>&1
}

# There and back: a menu with Japanese text, and no line end after the last
# line, as some editors leave it.
mkdir "$work/whole"
printf '#メニュー\n*a 一覧\nls -l\n*b Build\nmake' >"$work/whole/menu.txt"
cp "$work/whole/menu.txt" "$work/original.txt"
if run UTF-8 "$work/whole"; then
  printf '#\203\201\203j\203\205\201[\r\n*a \210\352\227\227\r\nls -l\r\n*b Build\r\nmake\r' \
    >"$work/expected.mnu"
  cmp -s "$work/whole/MAIN.MNU" "$work/expected.mnu" || fail "the recipe made another MAIN.MNU"
  [ ! -e "$work/whole/menu.sjis" ] || fail "the recipe left menu.sjis behind"
  rm "$work/whole/menu.txt"
  if run CP932 "$work/whole"; then
    cmp -s "$work/whole/menu.txt" "$work/original.txt" ||
      fail "the way back did not give the menu.txt it started from"
  else
    cat "$work/run.log"
    fail "the way back failed on a menu file it made"
  fi
else
  cat "$work/run.log"
  fail "the recipe failed on a menu it can convert"
fi

# A character that Shift-JIS lacks, and a byte order mark: a failure, said,
# and the menu file of before untouched.
for case in 'Café' 'a byte order mark'; do
  case $case in
    Café) text='*a Café\nls\n*b Last\nmake\n' ;;
    *) text='\0357\0273\0277*a Menu\nls\n' ;;
  esac
  mkdir "$work/broken" && printf '%b' "$text" >"$work/broken/menu.txt"
  printf 'old menu\r\n' >"$work/broken/MAIN.MNU"
  if run UTF-8 "$work/broken"; then
    fail "the recipe ended with status 0 on $case"
  elif ! grep -q 'iconv' "$work/run.log"; then
    fail "the recipe failed on $case without iconv saying so"
  fi
  [ "$(cat "$work/broken/MAIN.MNU")" = "$(printf 'old menu\r')" ] ||
    fail "the recipe changed MAIN.MNU although it failed on $case"
  rm -rf "$work/broken"
done

# A byte that no Shift-JIS character begins with, on the way back.
mkdir "$work/back"
printf '*a Menu\r\necho \240\r\n*b Last\r\n' >"$work/back/MAIN.MNU"
printf 'my edits\n' >"$work/back/menu.txt"
if run CP932 "$work/back"; then
  fail "the way back ended with status 0 on a byte that does not decode"
fi
[ "$(cat "$work/back/menu.txt")" = "my edits" ] ||
  fail "the way back changed menu.txt although it failed"
exit "$failed"
