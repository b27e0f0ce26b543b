#!/bin/bash
# The source folders form layers: a file includes only files of its own folder or of a lower
# one, and no two units (a header and its source) include each other.
set -euo pipefail
src=${1:?the src folder}
cd "$src"

level() {
  case "$1" in
    base/*) echo 0 ;;
    settings/*) echo 1 ;;
    formats/*) echo 2 ;;
    metadata/*) echo 3 ;;
    turn/*) echo 4 ;;
    engine/*) echo 5 ;;
    platform/*) echo 6 ;;
    dialogs/*) echo 7 ;;
    shell/*) echo 8 ;;
    app/*) echo 9 ;;
    *) echo unknown ;;
  esac
}

failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from_level=$(level "$file")
  if [ "$from_level" = unknown ]; then
    echo "$file: in no layer"
    failed=1
    continue
  fi
  while IFS= read -r included; do
    [ -f "$included" ] || continue  # a library's header
    to_level=$(level "$included")
    if [ "$to_level" = unknown ] || [ "$to_level" -gt "$from_level" ]; then
      echo "$file includes $included, of a higher layer"
      failed=1
    fi
    from_unit=${file%.*}
    to_unit=${included%.*}
    [ "$from_unit" = "$to_unit" ] || echo "$from_unit $to_unit" >>"$edges"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Units that include each other.
while read -r a b; do
  if grep -qx "$b $a" "$edges"; then
    if [[ "$a" < "$b" ]]; then
      echo "$a and $b include each other"
      failed=1
    fi
  fi
done < <(sort -u "$edges")

if [ "$failed" = 0 ]; then
  echo "every include runs to its own layer or a lower one, and no two units include each other"
fi
exit "$failed"
