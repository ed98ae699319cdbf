#!/usr/bin/env bash
# Checks the desktop integration of the normal build in `build`: validates the desktop entry and
# the AppStream metadata, builds the Debian package, installs it, runs the installed program and
# removes the package again, also when a check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

app_id=fr.velto.capture
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb=build/velto-capture_${version}_amd64.deb

desktop-file-validate "desktop/$app_id.desktop"
appstreamcli validate --no-net "build/desktop/$app_id.metainfo.xml"

rm -f "$deb"
bash scripts/package.sh >/dev/null
test -f "$deb"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 -qq "$@"; }

if dpkg-query -W -f='${Status}' velto-capture 2>/dev/null | grep -q "install ok installed"; then
  echo "velto-capture is installed on this machine: the package was built but not installed"
  exit 0
fi

remove_package() { apt_get remove -y velto-capture >/dev/null || true; }
trap remove_package EXIT
apt_get install -y --no-install-recommends "./$deb" >/dev/null

fail() { echo "package check failed: $*" >&2; exit 1; }
[ "$(/usr/bin/velto_capture --version)" = "velto_capture $version" ] || fail "--version"
for f in "applications/$app_id.desktop" "metainfo/$app_id.metainfo.xml" \
  "icons/hicolor/scalable/apps/$app_id.svg" "icons/hicolor/16x16/apps/$app_id.png" \
  "icons/hicolor/256x256/apps/$app_id.png"; do
  [ -f "/usr/share/$f" ] || fail "/usr/share/$f is missing"
done
desktop-file-validate "/usr/share/applications/$app_id.desktop"
# "Copy text" loads the recognition module from beside the program on first use.
[ -f /usr/lib/velto-capture/velto_text_recognition.so ] || fail "the text recognition module is missing"
echo "package $deb: installed, ran and removed"
