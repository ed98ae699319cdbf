#!/usr/bin/env bash
# The Windows backend: cross-compiled with mingw-w64 into one test program, run under Wine with a
# prefix of its own in a temporary folder and a virtual X display. Installs mingw-w64 and Wine
# first if they are missing. Exits with the test program's code. Arguments go to the test
# program (a part of a case name runs only the matching cases).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELTO_WIN32_BUILD:-$root/build-win32}

# The cross compiler and Wine, and what runs the virtual display (also in scripts/setup.sh).
packages=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build xvfb openbox x11-utils)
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
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build"

source scripts/services.sh
prefix=$(mktemp -d /tmp/velto-wine.XXXXXX)
cleanup() {
  # The prefix's wineserver first, so that nothing holds files in the prefix being removed.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop_services
  rm -rf "$prefix" "${XDG_RUNTIME_DIR:-/nonexistent-velto}"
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
set -e
exit "$code"
