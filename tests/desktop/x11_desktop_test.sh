#!/usr/bin/env bash
# Lumidrop on a real X server (Xvfb): without a tray host its window "Lumidrop" shows after the
# splash and its commands work from the keyboard; when a panel with a tray starts, the
# icon takes over and the window hides; when the panel goes, the window comes back.
# trayer stands for the panel: a bare tray host that needs no window manager. Last, under
# openbox, a start at login (--autostart) leaves the window minimised.
# Usage: x11_desktop_test.sh LUMIDROP-BINARY   (exit 77: skipped, no X server here)
set -euo pipefail
lumidrop="$1"
# Under AddressSanitizer: D-Bus keeps a buffer of Qt's tray queries to the end of the process.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for tool in Xvfb trayer xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  [ -f "$work/lumidrop.log" ] && tail -n 30 "$work/lumidrop.log" >&2
  exit 1
}

# Waits until a command succeeds, up to the given seconds.
wait_for() {
  local seconds="$1"; shift
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

display=""
for number in $(seq 91 120); do
  if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
    display=":$number"; break
  fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -e "/tmp/.X11-unix/X${display#:}" || fail "Xvfb did not start"

export DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quillet" && mkdir -m 700 "$XDG_RUNTIME_DIR"
conf="$XDG_CONFIG_HOME/Quillet/Lumidrop.conf"
printf '[General]\nShowSplash=1\nWatchDrive=0\n' >"$conf"

window_visible() { xdotool search --onlyvisible --name '^Lumidrop$' >/dev/null 2>&1; }

"$lumidrop" >"$work/lumidrop.log" 2>&1 &
lumidrop_pid=$!
pids+=($lumidrop_pid)

# No tray host: after the three-second splash the window stands in for the icon.
sleep 1.5
window_visible && fail "the window came before the splash had gone"
wait_for 10 window_visible || fail "no window titled Lumidrop without a tray host"
window="$(xdotool search --onlyvisible --name '^Lumidrop$' | head -1)"

# A command from the keyboard: Tab to "…接続を監視する" (the fourth control) and Enter.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --window "$window" --delay 80 Tab Tab Tab Return
wait_for 5 grep -q '^WatchDrive=1' "$conf" || fail "the watching command did not take effect"

# A panel with a tray appears: the icon takes over, the window hides.
trayer --edge top --align right --widthtype pixel --width 200 --height 24 >"$work/trayer.log" 2>&1 &
tray_pid=$!
pids+=($tray_pid)
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Lumidrop$'" ||
  fail "the window stayed although a tray host is there"
embedded=0
for id in $(xdotool search --pid "$lumidrop_pid" 2>/dev/null); do
  parent="$(xwininfo -children -id "$id" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
  root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
  if [ -n "$parent" ] && [ "$parent" != "$root" ] && xwininfo -id "$id" | grep -q 'IsViewable'; then
    embedded=1
  fi
done
[ "$embedded" = 1 ] || fail "no tray icon of Lumidrop in the panel"

# The panel goes away: the window comes back.
kill "$tray_pid"
wait_for 10 window_visible || fail "the window did not come back when the tray host went"

# "終了" from the keyboard (Shift+Tab from the first control reaches the last, keypad Enter
# runs it) ends it.
window="$(xdotool search --onlyvisible --name '^Lumidrop$' | head -1)"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
# Enter acts on the key press: the window may be gone before xdotool sends the release.
xdotool key --window "$window" --delay 80 shift+Tab KP_Enter 2>/dev/null || true
wait_for 10 bash -c "! kill -0 $lumidrop_pid" || fail "終了 did not end Lumidrop"
wait "$lumidrop_pid" || fail "Lumidrop ended with status $?"

# Started at login (--autostart) under a window manager, without a tray host: the window is
# there but minimised (iconic), and it has not taken the focus.
if command -v openbox >/dev/null && command -v xprop >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
  "$lumidrop" --autostart >"$work/lumidrop.log" 2>&1 &
  lumidrop_pid=$!
  pids+=($lumidrop_pid)
  iconic() {
    for id in $(xdotool search --name '^Lumidrop$' 2>/dev/null); do
      xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
    done
    return 1
  }
  wait_for 15 iconic || fail "--autostart did not start minimised"
  kill -TERM "$lumidrop_pid"
  wait "$lumidrop_pid" || fail "Lumidrop ended with status $? on SIGTERM"
fi
echo "1 passed, 0 failed"
