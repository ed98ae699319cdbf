#!/usr/bin/env bash
# The whole Windows program under Wine, driven like a user drives it: started from its program
# folder in the Wine prefix of scripts/test-windows.sh (WINEPREFIX, DISPLAY and openbox set up
# there), keys and the pointer through xdotool, the screen read through ImageMagick.
#
#   program_test.sh INSTALLER TOOLS [SHOTS]
#     INSTALLER is VELTO-CAPTURE-Installation.exe: installed with /S, the program tested, then
#     uninstalled. TOOLS is the folder with ffmpeg_stand_in.exe (put where the program looks for
#     ffmpeg.exe) and clipboard_to_bmp.exe (tests/windows/).
#     SHOTS, if given, receives screenshots (home, overlay, editor, record bar).
# VELTO_WINDOWS_LANG=fr or en starts the program in that language (else the system's).
# Prints one line per check and exits with the number of failed checks (0: all passed).
set -uo pipefail
installer=$1
tools=$2
shots=${3:-}
failed=0
work=$(mktemp -d /tmp/velto-wine-program.XXXXXX)
trap 'rm -rf "$work"' EXIT

pass() { echo "[  OK  ] $1"; }
fail() { echo "[FAILED] $1"; failed=$((failed + 1)); }
check() { # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
wait_for() { # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.2
  done
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }

user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
settings="$user_dir/AppData/Roaming/VELTO CAPTURE/settings.json"
captures="$user_dir/Pictures/Captures VELTO"
folder="$user_dir/AppData/Local/Programs/VELTO CAPTURE"
exe="$folder/velto_capture.exe"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VELTO CAPTURE'

# Installed per user without administrator rights, silently.
wine "$installer" /S
wineserver -w
check "the installer puts the program into %LOCALAPPDATA%\\Programs\\VELTO CAPTURE" \
  test -f "$folder/velto_capture.exe" -a -f "$folder/platforms/qwindows.dll" -a -f "$folder/uninstall.exe"
check "the installer adds the Start-menu entry" \
  test -f "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VELTO CAPTURE.lnk"
listed_version() { wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q 1.0.2; }
check "Apps & Features lists the program with its version" listed_version
open_with() { wine reg query 'HKCU\Software\Classes\.png\OpenWithList\velto_capture.exe' >/dev/null 2>&1; }
check "PNG pictures offer the program in Open with" open_with

# The stand-in for ffmpeg.exe where the program looks for it, in place before the program starts
# (it finds its encoder once).
encoder="$folder/ffmpeg"
mkdir -p "$encoder"
cp "$tools/ffmpeg_stand_in.exe" "$encoder/ffmpeg.exe"
ffmpeg -loglevel error -f lavfi -i testsrc=size=320x240:rate=30 -t 1 -c:v mpeg4 "$encoder/sample.mp4"
ffmpeg -loglevel error -i "$encoder/sample.mp4" -frames:v 1 "$encoder/sample.jpg"

# The answers of the command line reach the output before anything starts.
version=$(wine "$exe" --version 2>/dev/null | tr -d '\r')
check "--version prints the version" [ "$version" = "velto_capture 1.0.2" ]
wine "$exe" --delay=7 >/dev/null 2>"$work/bad.txt"
code=$?
refused() { [ "$code" = 2 ] && grep -q -- '--delay=7' "$work/bad.txt"; }
check "a bad option exits with 2 and says why on the error output" refused

# A pattern whose every pixel is random, as the desktop's background: what a capture must hold.
convert -size 1920x1080 xc:gray +noise Random -depth 8 "$work/pattern.png"
display -window root "$work/pattern.png"

main_window() { xdotool search --onlyvisible --name '^VELTO CAPTURE$' | head -n1; }
geometry() { # geometry WINDOW: "x y w h" of the window's frame as X places it
  # Without an id xwininfo waits for a click: none while the window is between two states.
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
near() { (($1 - $2 <= $3 && $2 - $1 <= $3)); }
# Vertically Wine 8 puts it 23 pixels low (openbox's title bar height, though the window has none):
# only the horizontal centre is checked, the vertical place is printed.
centred() { near "$1" 370 2 && near "$3" 1180 2 && near "$4" 760 2; }

if [ -n "${VELTO_WINDOWS_LANG:-}" ]; then
  mkdir -p "$(dirname "$settings")"
  printf '{"lang": "%s"}\n' "$VELTO_WINDOWS_LANG" >"$settings"
fi
WINEDEBUG=-all wine "$exe" >"$work/out.txt" 2>&1 &
program=$!
if ! wait_for 90 main_window; then
  fail "the window titled VELTO CAPTURE appears"
  kill "$program" 2>/dev/null
  exit "$failed"
fi
pass "the window titled VELTO CAPTURE appears"
window=$(main_window)
sleep 3
read -r x y w h < <(geometry "$window")
echo "  window at $x,$y size ${w}x$h"
check "the window is 1180 x 760 and centred across the 1920 x 1080 screen" centred "$x" "$y" "$w" "$h"

# Wine hands the keys to its window only once the window manager has given it the X input focus,
# which a busy start delays by seconds: a hotkey pressed before that reaches no window at all.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(main_window)" ]; }
xdotool windowactivate "$window" 2>/dev/null
check "the window has the keyboard" wait_for 60 focused
sleep 1
shot home

# The theme button writes the settings at once.
xdotool mousemove $((x + 898)) $((y + 19)) click 1
check "a settings change is written to %APPDATA%\\VELTO CAPTURE\\settings.json" wait_for 10 test -s "$settings"
sleep 1
shot home-light

xdotool key --clearmodifiers ctrl+shift+a
covered() { [ "$(geometry "$(main_window)")" = "0 0 1920 1080" ]; }
check "Ctrl+Shift+A covers the monitor with the overlay" wait_for 20 covered
sleep 2
shot overlay
xdotool mousemove 500 300 mousedown 1 mousemove 600 380 mousemove 700 450 mouseup 1
sleep 1
xdotool key Return
png() { ls "$captures"/*.png 2>/dev/null | head -n1; }
file=
if wait_for 30 png; then
  file=$(png)
  read -r pw ph < <(identify -format '%w %h' "$file")
  echo "  capture $(basename "$file") ${pw}x$ph"
  convert "$work/pattern.png" -crop "${pw}x${ph}+500+300" +repage "$work/expected.png"
  differing=$(compare -metric AE "$work/expected.png" "$file" null: 2>&1)
  matches() { [ "$pw" -ge 199 ] && [ "$ph" -ge 149 ] && [ "$differing" = 0 ]; }
  check "the dragged area is saved as a PNG matching the screen pixel for pixel" matches
  wine "$tools/clipboard_to_bmp.exe" 'Z:'"$(echo "$work/clipboard.bmp" | tr / '\\')" >/dev/null 2>&1
  copied() {
    [ "$(compare -metric AE "$work/expected.png" "$work/clipboard.bmp" null: 2>&1)" = 0 ]
  }
  check "the clipboard holds the same pixels as CF_DIB" copied
else
  fail "the dragged area is saved as a PNG in Pictures\\Captures VELTO"
fi
back() { read -r _ _ w _ < <(geometry "$(main_window)") && [ "$w" = 1180 ]; }
check "the window comes back with the editor" wait_for 20 back
sleep 2
shot editor

# The editor: a pen stroke over the picture (in the middle of the canvas), then Ctrl+S writes it
# over the capture's file.
if [ -n "$file" ]; then
  read -r x y w h < <(geometry "$(main_window)")
  xdotool mousemove $((x + 680)) $((y + 440)) mousedown 1 mousemove $((x + 720)) $((y + 460)) \
    mousemove $((x + 760)) $((y + 480)) mouseup 1
  check "the editor has the keyboard" wait_for 20 focused
  xdotool key --clearmodifiers ctrl+s
  drawn() { [ "$(compare -metric AE "$work/expected.png" "$file" null: 2>&1)" != 0 ]; }
  check "the pen stroke and Ctrl+S write the annotated picture over the capture" wait_for 20 drawn
  # The stroke runs over about (62, 59)-(142, 99) of the picture, shown at its own size in the
  # middle of the canvas: every changed pixel lies near it.
  compare "$work/expected.png" "$file" -compose src -highlight-color white -lowlight-color black \
    "$work/changed.png" 2>/dev/null
  read -r cw ch cx cy < <(convert "$work/changed.png" -trim -format '%w %h %X %Y' info: | tr -d '+')
  echo "  changed pixels within ${cw}x$ch at $cx,$cy"
  along() { ((cx >= 40 && cy >= 35 && cx + cw <= 165 && cy + ch <= 125)); }
  check "the file changed along the stroke only" along
fi

# A second start hands its request to the running copy: a whole-monitor capture, no second window.
wine "$exe" --screenshot=full >/dev/null 2>&1
two() { [ "$(ls "$captures"/*.png 2>/dev/null | wc -l)" -ge 2 ]; }
check "a second start with --screenshot=full makes the running copy take the monitor" wait_for 30 two
check "the second start opens no second window" \
  [ "$(xdotool search --onlyvisible --name '^VELTO CAPTURE$' | wc -l)" = 1 ]
check "the window comes back after the whole-monitor capture" wait_for 20 back

# A plain second start brings the running copy's window back to the front and ends with 0.
xdotool windowminimize "$(main_window)" 2>/dev/null
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^VELTO CAPTURE\$" | grep -q .'
wine "$exe" >/dev/null 2>&1
second=$?
check "a plain second start ends with 0 (it ended with $second)" [ "$second" = 0 ]
check "a plain second start brings the window back with the keyboard" wait_for 20 focused

# Recording, with the stand-in encoder: Ctrl+Shift+E, an area
# dragged and Enter give the record bar; a second start with --record stops the recording (the
# bar does not take the keyboard, and Wine delivers hotkeys only to a focused window).
videos="$user_dir/Videos/Captures VELTO"
xdotool windowactivate "$(main_window)" 2>/dev/null
wait_for 20 focused
xdotool key --clearmodifiers ctrl+shift+e
check "Ctrl+Shift+E covers the monitor to choose the recorded area" wait_for 20 covered
sleep 1
xdotool mousemove 400 200 mousedown 1 mousemove 700 400 mousemove 1000 600 mouseup 1
sleep 1
xdotool key Return
bar() { read -r _ _ w h < <(geometry "$(main_window)") && [ "$w" = 300 ] && [ "$h" = 56 ]; }
check "the record bar appears while the area is recorded" wait_for 30 bar
# After the countdown the encoder starts: a stop before would cancel the recording instead.
encoding() { grep -qE 'gdigrab|ddagrab' "$encoder/calls.txt"; }
check "the encoder starts after the countdown" wait_for 30 encoding
sleep 2
shot record-bar
wine "$exe" --record >/dev/null 2>&1
mp4() { ls "$videos"/*.mp4 2>/dev/null | head -n1; }
check "stopping gives an MP4 in Videos\\Captures VELTO" wait_for 60 mp4
check "the window comes back after the recording" wait_for 20 back
recording=$(grep -E 'gdigrab|ddagrab' "$encoder/calls.txt" | head -n1 | tr '\t' ' ')
echo "  encoder: $recording"
profile() {
  [[ "$recording" == *"-framerate 30"* || "$recording" == *"framerate=30"* ]] &&
    [[ "$recording" =~ -c:v\ (h264_mf|mpeg4) ]] && [[ "$recording" == *.mp4 ]]
}
check "the encoder is started with the Windows profile's arguments" profile

# Closing the window ends the program with 0.
xdotool windowactivate "$(main_window)" 2>/dev/null
wait_for 20 focused
xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$program" 2>/dev/null; }
if wait_for 30 ended; then
  wait "$program"
  code=$?
  check "closing the window ends the program with code 0" [ "$code" = 0 ]
else
  fail "closing the window ends the program"
  kill "$program" 2>/dev/null
fi

# The uninstaller removes what was installed and keeps the captures and the settings.
wine "$folder/uninstall.exe" /S
wineserver -w
sleep 2
gone() {
  [ ! -e "$folder" ] && ! listed_version && ! open_with &&
    [ ! -e "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VELTO CAPTURE.lnk" ]
}
check "the uninstaller removes the program, its entries and its registration" wait_for 20 gone
kept() { [ -s "$settings" ] && [ -n "$(png)" ]; }
check "the captures and the settings stay" kept
if ((failed)); then
  echo "--- the program's output"
  cat "$work/out.txt"
  echo "--- its diagnostics"
  cat "$(dirname "$settings")/diagnostics.log" 2>/dev/null
fi
echo "$failed check(s) failed"
exit "$failed"
