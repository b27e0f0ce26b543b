#!/usr/bin/env bash
# Sets everything up, builds and starts Lumidrop in the tray.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/src/lumidrop" "$@"
