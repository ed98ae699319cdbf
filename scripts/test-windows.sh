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

# The glue to the toolkit (the platform object, the entry) needs Qt for Windows, which is not here.
# It is at least type-checked by the cross compiler against the Linux Qt headers, whose API is the
# same, so that a change of the platform interface cannot leave it behind unnoticed.
qt=/usr/include/x86_64-linux-gnu/qt6
if [ -d "$qt/QtWidgets" ]; then
  for unit in host/win32/win32_platform.cpp host/main.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -fcoroutines -Wall -Wextra -Werror \
      -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN \
      -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -I host/win32 -I . -I host -I channel -I app \
      -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" \
      -isystem "$qt/QtConcurrent" -isystem "$qt/QtNetwork" \
      -isystem /usr/lib/x86_64-linux-gnu/qt6/mkspecs/linux-g++ -isystem /usr/include/qcoro6 \
      -isystem /usr/include/qcoro6/qcoro -isystem /usr/include/qcoro6/QCoro "$unit"
  done
  echo "Toolkit glue type-checked for Windows."
fi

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
