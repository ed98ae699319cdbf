#!/usr/bin/env bash
# The Wayland backend against a real compositor: headless sway with the pixman renderer (no GPU
# here), the desktop portal and its wlroots backend, in a D-Bus session and runtime folder of their
# own; then the screen cast of recordings against a PipeWire daemon of its own. sway refuses to run
# as root, so as root both sessions run as the user nobody.
# Usage: scripts/test-wayland.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root/${1:-build}" && pwd)
test_program=$build/tests/host_wayland_session_test
cast_program=$build/tests/host_wayland_cast_test
fake_portal=$build/tests/host_wayland_fake_portal
for p in "$test_program" "$cast_program" "$fake_portal" "$build/host/velto_capture"; do
  [ -x "$p" ] || { echo "build $p first" >&2; exit 1; }
done

dir=$(mktemp -d /tmp/velto-wayland.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run" "$dir/run-cast" "$dir/run-program"
# The session's user may not reach the checkout (a clone under /root): it gets copies.
cp "$test_program" "$cast_program" "$fake_portal" "$build/host/velto_capture" \
  "$root/tests/host/wayland/sway_session.sh" "$root/tests/host/wayland/cast_session.sh" \
  "$root/tests/host/wayland/cast_program.sh" "$root/tests/host/wayland/session_helpers.sh" \
  "$root/scripts/services.sh" "$dir/"
drop=()
if [ "$(id -u)" -eq 0 ]; then
  uid=$(id -u nobody) gid=$(id -g nobody)
  chown -R "$uid:$gid" "$dir"
  drop=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
fi

timeout --kill-after=10 180 "${drop[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin \
  HOME="$dir" XDG_RUNTIME_DIR="$dir/run" LANG=C.UTF-8 \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  QT_QPA_PLATFORM=xcb \
  dbus-run-session -- bash "$dir/sway_session.sh" "$dir/$(basename "$test_program")"

# A recording's pictures: the desktop portal's front end, PipeWire and its session manager real,
# the portal's ScreenCast backend the tests' own, GStreamer's colour bars as the cast monitor.
timeout --kill-after=10 120 "${drop[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin \
  HOME="$dir" XDG_RUNTIME_DIR="$dir/run-cast" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- bash "$dir/cast_session.sh" "$dir/$(basename "$cast_program")"

# The whole program recording through the screen cast, in a session of its own; it puts its window
# on the X server by itself. The desktop's monitor is 640 × 480; its cast gives 320 × 240 pictures,
# as a monitor scaled by 0.5 would: the program crops and the encoder scales back.
timeout --kill-after=10 180 "${drop[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin \
  HOME="$dir" XDG_RUNTIME_DIR="$dir/run-program" LANG=C.UTF-8 VELTO_CAST_SIZE=640x480 \
  dbus-run-session -- bash "$dir/cast_session.sh" bash "$dir/cast_program.sh" "$dir/velto_capture"
