#!/usr/bin/env bash
# Inside a fresh D-Bus session, as an unprivileged user: a headless sway, the desktop portal with
# its wlroots backend (which takes screenshots with grim), then the command given, whose exit
# status this script returns. Started by scripts/test-wayland.sh.
set -euo pipefail

source "$(dirname "$0")/session_helpers.sh"

logs=$XDG_RUNTIME_DIR/logs
mkdir -p "$logs"
show_logs() { tail -n 30 "$logs"/*.log >&2 || true; }

conf=$XDG_RUNTIME_DIR/sway.conf
cat >"$conf" <<CONF
output * mode 1280x720
xwayland enable
exec echo "\$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"
CONF
sway -c "$conf" >"$logs/sway.log" 2>&1 &
service_pids+=($!)

socket_name() {
  local s
  for s in "$XDG_RUNTIME_DIR"/wayland-*; do
    case $s in *.lock) continue ;; esac
    [ -S "$s" ] && basename "$s" && return 0
  done
  return 1
}
wait_until 20 socket_name || { echo "sway did not start" >&2; show_logs; exit 1; }
WAYLAND_DISPLAY=$(socket_name)
# XWayland, for X11 windows such as the program's own: sway names its display to its children.
wait_until 20 test -s "$XDG_RUNTIME_DIR/x-display" || { echo "no XWayland" >&2; show_logs; exit 1; }
DISPLAY=$(cat "$XDG_RUNTIME_DIR/x-display")
export WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
# Services the bus starts later (the portal's helpers) see the same session.
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE

# The wlroots portal backend will not start without a PipeWire daemon to cast through.
pipewire >"$logs/pipewire.log" 2>&1 &
service_pids+=($!)
wait_until 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
  { echo "pipewire did not start" >&2; show_logs; exit 1; }

/usr/libexec/xdg-desktop-portal-wlr -r >"$logs/portal-wlr.log" 2>&1 &
service_pids+=($!)
/usr/libexec/xdg-desktop-portal -r >"$logs/portal.log" 2>&1 &
service_pids+=($!)
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q "boolean true"
}
wait_until 20 has_owner org.freedesktop.impl.portal.desktop.wlr &&
  wait_until 20 has_owner org.freedesktop.portal.Desktop ||
  { echo "the desktop portal did not start" >&2; show_logs; exit 1; }

status=0
"$@" || status=$?
if ((status != 0)); then show_logs; fi
exit "$status"
