#!/usr/bin/env bash
# The manual page of lumidrop-import names every option its --help names, and no other.
# Usage: manual_page_test.sh LUMIDROP-IMPORT-BINARY MANUAL-PAGE
set -euo pipefail
help_options="$("$1" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
page_options="$(sed 's/\\-/-/g' "$2" | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
if [ "$help_options" != "$page_options" ]; then
  echo "FAILED: --help and the manual page name different options" >&2
  diff <(echo "$help_options") <(echo "$page_options") >&2 || true
  exit 1
fi
echo "$(wc -l <<<"$help_options") options in both"
