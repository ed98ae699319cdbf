#!/usr/bin/env bash
# The Windows backend and the whole Windows program: the backend cross-compiled with mingw-w64 into
# one test program, the program built with the Windows SDK (scripts/windows-sdk.sh) into its
# program folder (build-windows/VELTO CAPTURE) and its installer, both run under Wine with a prefix of their own in a
# temporary folder and a virtual X display. Installs mingw-w64, Wine and the SDK first if they are
# missing. Exits with 0 when both passed. Arguments go to the backend's test program (a part of a
# case name runs only the matching cases); VELTO_WINDOWS_PROGRAM=0 leaves the program out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELTO_WIN32_BUILD:-$root/build-win32}

# The cross compiler and Wine, and what runs the virtual display (also in scripts/setup.sh).
# Wine shows text only with fonts-wine; the program's test drives it with xdotool and ImageMagick.
packages=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis cmake ninja-build ccache xvfb
  openbox x11-utils xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

cmake -S tests/host/win32 -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  >/dev/null
cmake --build "$build"

program=${VELTO_WINDOWS_PROGRAM:-1}
if [ "$program" = 1 ]; then
  bash scripts/windows-sdk.sh
  # ccache keeps the rebuild cheap: the cross compiler's objects are cached like the Linux ones.
  cmake --preset windows-mingw >/dev/null
  cmake --build build-windows --target velto_capture_installer
fi

source scripts/services.sh
prefix=$(mktemp -d /tmp/velto-wine.XXXXXX)
# Wine links the prefix's Pictures and Videos to the home folder: captures stay in the test's own.
home=$(mktemp -d /tmp/velto-wine-home.XXXXXX)
export HOME=$home
cleanup() {
  # The prefix's wineserver first, so that nothing holds files in the prefix being removed.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop_services
  rm -rf "$prefix" "$home" "${XDG_RUNTIME_DIR:-/nonexistent-velto}"
}
trap cleanup EXIT
fresh_runtime_dir
start_x 1920x1080

# No sound server runs here: Wine's ALSA driver would only print its failures.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=" \
  WINEARCH=win64
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
wineserver -w

set +e
wine "$build/win32_host_test.exe" "$@"
code=$?
if [ "$program" = 1 ]; then
  echo "The whole program under Wine:"
  bash tests/windows/program_test.sh "$root/build-windows/VELTO-CAPTURE-Installation.exe" \
    "$build" "${VELTO_WINDOWS_SHOTS:-}" || code=1
fi
set -e
exit "$code"
