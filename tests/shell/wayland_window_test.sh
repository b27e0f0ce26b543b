#!/usr/bin/env bash
# Runs the Wayland window test under weston's headless backend with Qt's Wayland plugin.
# Usage: wayland_window_test.sh TEST-BINARY   (exit 77: skipped, no weston or no plugin here)
set -euo pipefail
test_binary="$1"
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "skipped: qt6-wayland is not installed"; exit 77; }
runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=wayland-test \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
for _ in $(seq 100); do [ -S "$runtime/wayland-test" ] && break; sleep 0.1; done
[ -S "$runtime/wayland-test" ] || { echo "FAILED: weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
unset DISPLAY
# An absolute socket path: the test moves XDG_RUNTIME_DIR for its own lock.
# Under the sanitizers, what libwayland-client and Qt's unloaded plugin keep to the end of the
# process is not looked for.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  WAYLAND_DISPLAY="$runtime/wayland-test" QT_QPA_PLATFORM=wayland "$test_binary"
