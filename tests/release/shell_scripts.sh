#!/bin/sh
# SPDX-License-Identifier: MIT
# Every shell script of the tree passes shellcheck at its default severity:
# the files whose first line runs sh or bash, and the bash completions.
#
#   sh tests/release/shell_scripts.sh
cd "$(dirname "$0")/../.." || exit 1
list=$(mktemp /tmp/velmora-scripts.XXXXXX) || exit 1
trap 'rm -f "$list"' EXIT
find . \( -name .git -o -name 'build*' -o -name 'corpus*' -o -name __pycache__ \) -prune \
  -o -type f -print | sort | while IFS= read -r file; do
  case $(head -n 1 "$file" 2>/dev/null) in
    '#!/bin/sh'* | '#!/bin/bash'* | '#!/usr/bin/env sh'* | '#!/usr/bin/env bash'*)
      echo "$file" ;;
  esac
done >"$list"
status=0
while IFS= read -r file; do
  shellcheck "$file" || status=1
done <"$list"
for file in completions/bash/*; do
  shellcheck --shell=bash "$file" || status=1
done
[ -s "$list" ] || { echo "no shell script found"; status=1; }
exit "$status"
