# Sourced by the run and test scripts: starts the servers a session needs and stops them on exit.
# start_x (needs a display), start_pulse (needs a sound server); stop_services runs from the trap.

service_pids=()

stop_services() {
  local pid
  for pid in "${service_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${service_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  service_pids=()
}

wait_until() {  # wait_until SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

free_display() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo "$n"; return; fi
  done
  return 1
}

# start_x WIDTHxHEIGHT: a virtual X server with a window manager, exported as DISPLAY.
start_x() {
  local size=${1:-1920x1080} n
  n=$(free_display) || { echo "no free X display number" >&2; return 1; }
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  service_pids+=($!)
  export DISPLAY=":$n"
  # The program picks its Wayland backend from these: a desktop's own must not reach it here.
  unset WAYLAND_DISPLAY
  export XDG_SESSION_TYPE=x11
  wait_until 20 xdpyinfo || { echo "Xvfb did not start" >&2; return 1; }
  openbox >/dev/null 2>&1 &
  service_pids+=($!)
  wait_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "openbox did not start" >&2; return 1; }
}

# start_pulse: a PulseAudio server with a null sink as the default output.
start_pulse() {
  pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=vsink" \
    --load="module-null-sink sink_name=vmic" >/dev/null 2>&1 &
  service_pids+=($!)
  wait_until 20 pactl info || { echo "PulseAudio did not start" >&2; return 1; }
  pactl set-default-sink vsink
}

fresh_runtime_dir() {
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/velto-runtime.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
}
