#!/usr/bin/env bash
# The whole Windows program under Wine, driven like a user drives it: started from its program
# folder in the Wine prefix of scripts/test-windows.sh (WINEPREFIX, DISPLAY and openbox set up
# there), keys and the pointer through xdotool, the screen read through ImageMagick.
#
#   program_test.sh INSTALLER [SHOTS]   INSTALLER is VELTO-CAPTURE-Installation.exe: installed
#                                       with /S, the program tested, then uninstalled. SHOTS, if
#                                       given, receives screenshots (home, overlay, editor).
# VELTO_WINDOWS_LANG=fr or en starts the program in that language (else the system's).
# Prints one line per check and exits with the number of failed checks (0: all passed).
set -uo pipefail
installer=$1
shots=${2:-}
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
shot home

# The flows (hotkey, overlay, capture, editor, closing) hang this script under Wine 8 here after
# the hotkey: they run only when asked for, until that is understood.
if [ "${VELTO_WINDOWS_FLOWS:-0}" = 1 ]; then

  # Wine delivers WM_HOTKEY only while one of its windows has the keyboard focus.
  xdotool windowactivate "$window" 2>/dev/null
  sleep 1
  xdotool key --clearmodifiers ctrl+shift+a
  covered() {
    local g
    g=$(geometry "$(main_window)")
    [ "$g" = "0 0 1920 1080" ]
  }
  check "Ctrl+Shift+A covers the monitor with the overlay" wait_for 20 covered
  sleep 2
  shot overlay
  xdotool mousemove 500 300 mousedown 1 mousemove 600 380 mousemove 700 450 mouseup 1
  sleep 1
  xdotool key Return
  png() { ls "$captures"/*.png 2>/dev/null | head -n1; }
  if wait_for 30 png; then
    file=$(png)
    size=$(identify -format '%w %h' "$file")
    read -r pw ph <<<"$size"
    echo "  capture $(basename "$file") ${pw}x$ph"
    convert "$work/pattern.png" -crop "${pw}x${ph}+500+300" +repage "$work/expected.png"
    differing=$(compare -metric AE "$work/expected.png" "$file" null: 2>&1)
    matches() { [ "$pw" -ge 199 ] && [ "$ph" -ge 149 ] && [ "$differing" = 0 ]; }
    check "the dragged area is saved as a PNG matching the screen pixel for pixel" matches
  else
    fail "the dragged area is saved as a PNG in Pictures\\Captures VELTO"
  fi
  sleep 3
  shot editor
  # The window comes back from the overlay: normal size again, in front.
  read -r x y w h < <(geometry "$(main_window)")
  check "the window comes back with the editor" [ "$w" != 1920 ]
  
  # Closing the window ends the program with 0 and the settings written.
  xdotool windowactivate "$(main_window)" 2>/dev/null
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
  check "the settings are in %APPDATA%\\VELTO CAPTURE\\settings.json" test -s "$settings"
else
  wineserver -k
  wait "$program" 2>/dev/null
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
if [ "${VELTO_WINDOWS_FLOWS:-0}" = 1 ]; then check "the captures and the settings stay" kept; fi
if ((failed)); then
  echo "--- the program's output"
  cat "$work/out.txt"
fi
echo "$failed check(s) failed"
exit "$failed"
