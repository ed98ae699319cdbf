#!/usr/bin/env bash
# The whole program recording on Wayland through the desktop's screen cast, inside the session
# cast_session.sh starts (PipeWire, its session manager, GStreamer's colour bars cast by
# the desktop portal with the tests' backend casting a 640 × 480 monitor): the program's window on
# an X server (as on XWayland), the computer's sound from a PulseAudio server. The recording must
# be an MP4 showing the colour bars, with its sound track; a second recording, ended by the desktop
# as its "stop sharing" does, is saved too.
# Usage: cast_program.sh VELTO_CAPTURE
set -euo pipefail
program=$1

source "$(dirname "$0")/session_helpers.sh"

n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
service_pids+=($!)
export DISPLAY=":$n" XDG_SESSION_TYPE=wayland
unset WAYLAND_DISPLAY
wait_until 20 xdpyinfo || { echo "Xvfb did not start" >&2; exit 1; }

pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=vsink" >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
service_pids+=($!)
wait_until 20 pactl info || { echo "PulseAudio did not start" >&2; exit 1; }
pactl set-default-sink vsink

export HOME=$XDG_RUNTIME_DIR/home APPDATA=$XDG_RUNTIME_DIR/home/data
mkdir -p "$APPDATA/VELTO CAPTURE" "$HOME/Videos"
echo '{"lang":"en","videoFull":true,"sysAudio":true,"mic":false}' \
  >"$APPDATA/VELTO CAPTURE/settings.json"
"$program" >"$XDG_RUNTIME_DIR/program.log" 2>&1 &
service_pids+=($!)
wait_until 20 xdotool search --name "VELTO CAPTURE" || { echo "no window" >&2; exit 1; }

segment="$APPDATA/VELTO CAPTURE/rec/seg0.mp4"
seconds() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null; }
# ffprobe says N/A until the first fragment is written.
long_enough() { awk -v d="$(seconds "$segment")" -v s="${1:-2}" 'BEGIN { exit !(d + 0 >= s) }'; }
"$program" --record
wait_until 30 long_enough || { echo "the recording did not start" >&2; cat "$XDG_RUNTIME_DIR/program.log" >&2; exit 1; }
"$program" --record
videos() { find "$HOME" -name '*.mp4' -not -path '*/rec*' | sort; }
saved() { (($(videos | wc -l) >= $1)); }
wait_until 30 saved 1 || { echo "the recording was not saved" >&2; cat "$XDG_RUNTIME_DIR/program.log" >&2; exit 1; }
video=$(videos | head -1)

size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0:s=x "$video")
[ "$size" = 640x480 ] || { echo "the video is $size, not 640x480" >&2; exit 1; }
sound=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$video")
[ "$sound" = aac ] || { echo "no sound track: '$sound'" >&2; exit 1; }
ffmpeg -v error -y -ss 1 -i "$video" -frames:v 1 "$XDG_RUNTIME_DIR/frame.ppm"
# The second of the seven bars (yellow) and the third (cyan), halfway down the bars.
pixel() { ffmpeg -v error -i "$XDG_RUNTIME_DIR/frame.ppm" -vf "crop=1:1:$1:$2" -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs; }
near() { local d=$(($1 - $2)); ((d < 40 && d > -40)); }
is_near() {  # is_near "R G B" R G B
  local r g b
  read -r r g b <<<"$1"
  near "$r" "$2" && near "$g" "$3" && near "$b" "$4"
}
yellow=$(pixel 137 150) cyan=$(pixel 228 150)
is_near "$yellow" 255 255 0 || { echo "yellow bar is $yellow" >&2; exit 1; }
is_near "$cyan" 0 255 255 || { echo "cyan bar is $cyan" >&2; exit 1; }
echo "whole-program recording through the screen cast: $video, $size with $sound sound," \
  "bars $yellow / $cyan"

# The desktop stops sharing the screen in the middle of the next recording: what was recorded is
# saved without the user's stop.
no_segment() { [ ! -e "$segment" ]; }
wait_until 10 no_segment || { echo "the first recording's pieces stayed" >&2; exit 1; }
"$program" --record
wait_until 30 long_enough 1 || { echo "the second recording did not start" >&2; cat "$XDG_RUNTIME_DIR/program.log" >&2; exit 1; }
dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.desktop.velto \
  /org/freedesktop/portal/desktop org.velto.TestPortal.CloseSessions >/dev/null
wait_until 30 saved 2 || { echo "the recording the desktop ended was not saved" >&2; cat "$XDG_RUNTIME_DIR/program.log" >&2; exit 1; }
ended=$(videos | grep -v -x -F "$video" | head -1)
awk -v d="$(seconds "$ended")" 'BEGIN { exit !(d + 0 >= 1) }' ||
  { echo "the ended recording lasts $(seconds "$ended") s" >&2; exit 1; }
echo "recording ended by the desktop: $ended, $(seconds "$ended") s"
echo "2 passed, 0 failed"
