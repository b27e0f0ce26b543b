#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs
# the whole test suite under them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-asan -DLUMIDROP_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan -j2 --output-on-failure --timeout 600
