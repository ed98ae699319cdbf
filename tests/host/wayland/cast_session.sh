#!/usr/bin/env bash
# Inside a fresh D-Bus session: a PipeWire daemon, its session manager (which links a cast's
# stream to its reader, as on a desktop), and the desktop portal's real front end
# (xdg-desktop-portal) with a ScreenCast backend of the tests' own (host_wayland_fake_portal,
# beside this script) that casts GStreamer's colour bars as a monitor of VELTO_CAST_SIZE (320x240
# unless set); then the command given. Returns the command's status. Started by
# scripts/test-wayland.sh.
set -euo pipefail

source "$(dirname "$0")/session_helpers.sh"

logs=$XDG_RUNTIME_DIR/cast-logs
mkdir -p "$logs"
show_logs() { tail -n 30 "$logs"/*.log >&2 || true; }

pipewire >"$logs/pipewire.log" 2>&1 &
service_pids+=($!)
# A test may end the daemon to break the cast's stream.
export VELTO_PIPEWIRE_PID=$!
wait_until 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
  { echo "pipewire did not start" >&2; show_logs; exit 1; }
wireplumber >"$logs/wireplumber.log" 2>&1 &
service_pids+=($!)
# The front end takes the backends its folder lists for the desktop XDG_CURRENT_DESKTOP names.
portals=$XDG_RUNTIME_DIR/portals
mkdir -p "$portals"
printf '%s\n' '[portal]' 'DBusName=org.freedesktop.impl.portal.desktop.velto' \
  'Interfaces=org.freedesktop.impl.portal.ScreenCast;' 'UseIn=velto-test' >"$portals/velto.portal"
has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q "boolean true"
}
VELTO_CAST_SIZE=${VELTO_CAST_SIZE:-320x240} "$(dirname "$0")/host_wayland_fake_portal" \
  >"$logs/backend.log" 2>&1 &
service_pids+=($!)
wait_until 20 has_name org.freedesktop.impl.portal.desktop.velto ||
  { echo "the test's portal backend did not start" >&2; show_logs; exit 1; }
XDG_DESKTOP_PORTAL_DIR=$portals XDG_CURRENT_DESKTOP=velto-test \
  /usr/libexec/xdg-desktop-portal --replace >"$logs/portal.log" 2>&1 &
service_pids+=($!)
wait_until 20 has_name org.freedesktop.portal.Desktop ||
  { echo "the desktop portal did not start" >&2; show_logs; exit 1; }

status=0
"$@" || status=$?
if ((status != 0)); then show_logs; fi
exit "$status"
