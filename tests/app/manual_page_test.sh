#!/usr/bin/env bash
# The manual pages of lumidrop-import (English, Japanese) name every option its --help names,
# and no other; every manual page renders without a troff warning and never hyphenates (a
# Japanese line breaks between its characters, not inside "Lumidrop").
# Usage: manual_page_test.sh LUMIDROP-IMPORT-BINARY IMPORT-MANUAL-PAGE [OTHER-MANUAL-PAGES...]
set -euo pipefail
help_options="$("$1" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
# The importer's page in every language (the English one, and those of its name among the rest).
for page in "$2" "${@:3}"; do
  [ "$page" = "$2" ] || [ "$(basename "$page")" = "$(basename "$2")" ] || continue
  page_options="$(sed 's/\\-/-/g' "$page" | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
  if [ "$help_options" != "$page_options" ]; then
    echo "FAILED: --help and the manual page $page name different options" >&2
    diff <(echo "$help_options") <(echo "$page_options") >&2 || true
    exit 1
  fi
done
echo "$(wc -l <<<"$help_options") options in --help and the manual pages"
locales=(C.UTF-8)
locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && locales+=(ja_JP.UTF-8)
for page in "${@:2}"; do
  for locale in "${locales[@]}"; do
    rendered="$(MANWIDTH=80 LANG="$locale" LC_ALL="$locale" man --warnings -l "$page" 2>&1 >/dev/null)"
    if [ -n "$rendered" ]; then
      echo "FAILED: $page under $locale: $rendered" >&2
      exit 1
    fi
    if MANWIDTH=80 LANG="$locale" LC_ALL="$locale" man -l "$page" 2>/dev/null | grep -q '‐$'; then
      echo "FAILED: $page under $locale hyphenates a word at a line end" >&2
      exit 1
    fi
  done
done
echo "manual pages render cleanly"
