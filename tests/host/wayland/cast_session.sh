#!/usr/bin/env bash
# Inside a fresh D-Bus session: a PipeWire daemon, its session manager (which links a cast's
# stream to its reader, as on a desktop) and GStreamer's colour bars offered as a video source,
# then the command given with VELTO_CAST_NODE naming that source. Returns the command's status.
# Started by scripts/test-wayland.sh.
set -euo pipefail

source "$(dirname "$0")/session_helpers.sh"

logs=$XDG_RUNTIME_DIR/cast-logs
mkdir -p "$logs"
show_logs() { tail -n 30 "$logs"/*.log >&2 || true; }

pipewire >"$logs/pipewire.log" 2>&1 &
pids+=($!)
wait_for 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
  { echo "pipewire did not start" >&2; show_logs; exit 1; }
wireplumber >"$logs/wireplumber.log" 2>&1 &
pids+=($!)
gst-launch-1.0 -q videotestsrc is-live=true \
  ! video/x-raw,format=BGRx,width=320,height=240,framerate=30/1 \
  ! pipewiresink mode=provide stream-properties="p,media.class=Video/Source" \
  >"$logs/gstreamer.log" 2>&1 &
pids+=($!)

source_node() {
  pw-cli ls Node | awk '/^\tid /{gsub(/,/, "", $2); n = $2} /Video\/Source/{print n; exit}'
}
has_source() { [ -n "$(source_node)" ]; }
wait_for 20 has_source || { echo "no test picture in PipeWire" >&2; show_logs; exit 1; }
VELTO_CAST_NODE=$(source_node)
export VELTO_CAST_NODE

status=0
"$@" || status=$?
if ((status != 0)); then show_logs; fi
exit "$status"
