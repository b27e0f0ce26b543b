#!/usr/bin/env bash
# The English catalogue holds every text the sources and window layouts show: lupdate, run as
# the build's `lumidrop_qt_platform_lupdate` runs it, finds nothing new and nothing gone.
# Usage: catalogue_current_test.sh LUPDATE SOURCE-FOLDER CATALOGUE.ts
set -euo pipefail
lupdate="$1" root="$2" catalogue="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/lumidrop_en.ts"
"$lupdate" "$root/src" "$root/resources/ui" -extensions cpp,h,ui -tr-function-alias translate+=UiText \
  -locations none -no-obsolete -ts "$work/lumidrop_en.ts" >"$work/out" 2>&1
if ! grep -q "(0 new and" "$work/out"; then
  echo "FAILED: texts without a place in the catalogue (run the lumidrop_qt_platform_lupdate target):" >&2
  cat "$work/out" >&2
  exit 1
fi
if ! cmp -s "$catalogue" "$work/lumidrop_en.ts"; then
  echo "FAILED: the catalogue holds texts the sources no longer show:" >&2
  diff "$catalogue" "$work/lumidrop_en.ts" >&2 || true
  exit 1
fi
grep -o "Found [0-9]* source text(s)" "$work/out"
