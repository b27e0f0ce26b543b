#!/usr/bin/env bash
# Enter and Escape in the two confirmation windows and at the deletion question give the same
# answer whatever desktop the session names (XDG_CURRENT_DESKTOP unset, XFCE, GNOME): real
# key presses (XTEST) on the X server under_window_manager.sh starts, the focus where the
# window puts it.
# Usage: under_window_manager.sh confirm_keys_test.sh PROBE   (exit 77: skipped)
set -euo pipefail
probe="$1"
# Under AddressSanitizer: D-Bus keeps a buffer of Qt's theme queries to the end of the process.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v xdotool >/dev/null || { echo "skipped: xdotool is not installed"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "FAILED: no X server (run through under_window_manager.sh)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
wait_for() {
  local seconds="$1"; shift
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_HOME="$work/data"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Shows WINDOW under DESKTOP, presses KEY once it has the focus, and prints the answer.
answer() {
  local desktop="$1" window="$2" key="$3"
  (
    if [ -n "$desktop" ]; then export XDG_CURRENT_DESKTOP="$desktop"; else unset XDG_CURRENT_DESKTOP; fi
    exec "$probe" "$window"
  ) >"$work/answer" 2>"$work/probe.log" &
  local pid=$!
  local shown=""
  for _ in $(seq 100); do
    shown="$(xdotool search --sync --limit 1 --onlyvisible --pid "$pid" 2>/dev/null | head -1)" && \
      [ -n "$shown" ] && break
    sleep 0.1
  done
  [ -n "$shown" ] || { kill "$pid"; fail "$window did not show under '${desktop}'"; }
  xdotool windowactivate --sync "$shown" >/dev/null 2>&1 || true
  wait_for 5 bash -c "[ \"\$(xdotool getactivewindow)\" = $shown ]" ||
    { kill "$pid"; fail "$window did not take the focus under '${desktop}'"; }
  sleep 0.2
  xdotool key "$key"
  wait_for 10 bash -c "! kill -0 $pid" || { kill "$pid"; fail "$key left $window open under '${desktop}'"; }
  wait "$pid" || { echo "FAILED: $window ended with an error under '${desktop}'" >&2;
                   cat "$work/probe.log" >&2; exit 1; }
  cat "$work/answer"
}

for desktop in "" XFCE GNOME; do
  for check in "simple Return start" "simple Escape cancel" "extended Return start" \
      "extended KP_Enter start" "extended Escape cancel" "deletion Return yes" \
      "deletion Escape no"; do
    read -r window key expected <<<"$check"
    got="$(answer "$desktop" "$window" "$key")"
    [ "$got" = "$expected" ] ||
      fail "$key in $window under XDG_CURRENT_DESKTOP='${desktop}' gave '$got', not '$expected'"
  done
done
echo "ok"
