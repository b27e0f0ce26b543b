#!/usr/bin/env bash
# Lumidrop under a StatusNotifierItem host (as KDE Plasma, xfce4-panel and GNOME's AppIndicator
# extension are): on a private session bus a watcher takes its item, reads the menu the item
# exports (Lumidrop's own, first "Lumidropについて", last "終了"), and counts the item's icon and
# tooltip signals and the new session-bus connections over twenty idle seconds: none. A second host reads the menu's layout without
# announcing that it opens it, as xfce4-panel does: the menu is complete already.
# Usage: sni_tray_test.sh LUMIDROP-BINARY SNI-WATCHER-BINARY   (exit 77: skipped)
set -euo pipefail
lumidrop="$1" watcher="$2"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
bus_config="$("$(dirname "$0")/../support/private_session_bus.sh" "$work/bus")"

display=""
for number in $(seq 121 150); do
  if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
    display=":$number"; break
  fi
done
[ -n "$display" ] || { echo "FAILED: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

export DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quillet" && mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[General]\nShowSplash=0\nWatchDrive=1\n' >"$XDG_CONFIG_HOME/Quillet/Lumidrop.conf"

# The watcher first, then Lumidrop on the same bus; the watcher's report decides (the watcher
# is a test tool: its own leaks at exit are not looked for). Twice: a host that announces that
# it opens the menu, and one that reads its layout alone (xfce4-panel).
run_host() {
  local mode="$1" count="$2"
  rm -rf "$XDG_RUNTIME_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  dbus-run-session --config-file="$bus_config" -- bash -c '
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$1" 60 "$5" $4 >"$3/watcher.out" 2>&1 &
    watcher_pid=$!
    for _ in $(seq 100); do grep -q "watcher ready" "$3/watcher.out" 2>/dev/null && break; sleep 0.1; done
    "$2" >"$3/lumidrop.log" 2>&1 &
    lumidrop_pid=$!
    wait "$watcher_pid"; status=$?
    kill -TERM "$lumidrop_pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$lumidrop_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$lumidrop_pid" 2>/dev/null
    wait "$lumidrop_pid" 2>/dev/null
    exit $status' _ "$watcher" "$lumidrop" "$work" "$mode" "$count" || {
    echo "FAILED: the watcher took no item ($mode)" >&2; cat "$work/watcher.out" "$work/lumidrop.log" >&2; exit 1; }
  cat "$work/watcher.out"
  grep -q '^menu: Lumidropについて | .* | 終了$' "$work/watcher.out" ||
    { echo "FAILED: the item does not export Lumidrop's menu ($mode)" >&2; cat "$work/lumidrop.log" >&2; exit 1; }
}

run_host announce 20
grep -q '^signals: 0$' "$work/watcher.out" ||
  { echo "FAILED: icon or tooltip sent again while idle" >&2; exit 1; }
grep -q '^connections: 0$' "$work/watcher.out" ||
  { echo "FAILED: new session-bus connections while idle" >&2; exit 1; }
run_host layout-only 1
echo "2 passed, 0 failed"
