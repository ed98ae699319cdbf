#!/usr/bin/env bash
# Builds VELTO CAPTURE and starts it on the current X display, or on a virtual one when there is
# none (then a screenshot of that display is written every few seconds, path printed below).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target velto_capture

source scripts/services.sh
trap stop_services EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then fresh_runtime_dir; fi

if [ -z "${DISPLAY:-}" ]; then
  start_x 1920x1080
  pactl info >/dev/null 2>&1 || start_pulse
  shot=/tmp/velto-screen.png
  echo "No display: VELTO CAPTURE runs on the virtual display $DISPLAY."
  echo "A screenshot of it is written to $shot every 3 s; or attach with: DISPLAY=$DISPLAY <x11 viewer>."
  ( while sleep 3; do import -display "$DISPLAY" -window root "$shot.tmp.png" 2>/dev/null &&
      mv "$shot.tmp.png" "$shot"; done ) &
  service_pids+=($!)
fi

build/host/velto_capture
