#!/usr/bin/env bash
# Writes the configuration of a private session bus for the tests into folder $1 and prints
# its path: a bus that activates nothing (its only service folder is empty), so that no
# service installed on the machine (a desktop portal, a notification daemon) answers a test.
# Usage: dbus-run-session --config-file="$(tests/support/private_session_bus.sh DIR)" -- ...
set -euo pipefail
folder="$1"
mkdir -p "$folder/services"
cat >"$folder/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$folder</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$folder/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
echo "$folder/session.conf"
