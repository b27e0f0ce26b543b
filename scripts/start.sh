#!/usr/bin/env bash
# Sets everything up, builds the programs (not the tests) and starts Lumidrop in the tray.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_TARGETS="lumidrop lumidrop-import lumidrop-still-reader lumidrop-picture-reader" "$here/scripts/setup.sh" "$here/build"
exec "$here/build/src/lumidrop" "$@"
