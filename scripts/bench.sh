#!/usr/bin/env bash
# Builds the benchmarks and runs the screenshot benchmarks (from outside the program, then inside
# it) on virtual X displays of 1920x1080 and 3840x2160. Usage: bash scripts/bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/services.sh
trap stop_services EXIT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target controller_bench hotkey_bench
fresh_runtime_dir
for size in 1920x1080 3840x2160; do
  start_x "$size"
  build/bench/hotkey_bench "${1:-15}"
  QT_QPA_PLATFORM=xcb build/bench/controller_bench "${1:-15}"
  stop_services
done
