#!/usr/bin/env bash
# Builds the Debian package build/velto-capture_<version>_amd64.deb from the normal build folder
# `build`. Packing needs only the executable: when it is up to date nothing is compiled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j2 --target velto_capture
(cd build && cpack -G DEB)
