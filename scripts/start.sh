#!/usr/bin/env bash
# Sets everything up, builds and starts Lumidrop. Arguments go to lumidrop-import, e.g.
#   scripts/start.sh /media/$USER/CARD/DCIM
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
if [ $# -eq 0 ]; then
  exec "$here/build/src/lumidrop-import" --help
fi
exec "$here/build/src/lumidrop-import" "$@"
