#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, each run under Xvfb + openbox and PulseAudio.
# Between the two, the Debian package of the normal build is built, installed, run and removed,
# and the Windows backend is cross-built with mingw-w64 and tested under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Each step says how long it took when the next begins, so the command's cost can be followed.
step_name=
step_started=$SECONDS
step() {  # step NAME (none: the last one has ended)
  if [ -n "$step_name" ]; then echo "== $step_name took $((SECONDS - step_started)) s"; fi
  step_name=${1:-}
  step_started=$SECONDS
  if [ -n "$step_name" ]; then echo "== $step_name"; fi
}

step "set-up"
bash scripts/setup.sh
source scripts/services.sh
trap stop_services EXIT

fresh_runtime_dir
start_x 1920x1080
start_pulse
export QT_QPA_PLATFORM=xcb

# A compiler cache, where the machine has one, makes a rebuild of unchanged files cheap.
# Paths inside the checkout are hashed relative to the build folder, so that a clone in another
# folder (CI's) finds what an earlier build put in the cache.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
fi

build() {  # build DIR EXTRA_CMAKE_ARGS...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j2
}

step "build"
build build -DVELTO_WERROR=ON
step "tests"
ctest --test-dir build --output-on-failure -j2

step "wayland session"
bash scripts/test-wayland.sh build

step "package"
bash scripts/check_package.sh

step "windows backend"
bash scripts/test-windows.sh

step "sanitizer build"
# Warnings are errors in the normal build only: under the sanitizers' instrumentation GCC 12's
# flow analysis reports false array-bounds and maybe-uninitialized warnings in Qt and std headers.
build build-asan -DVELTO_SANITIZE=ON -DVELTO_BENCH=OFF -DVELTO_WERROR=OFF
step "sanitizer tests"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2
step
