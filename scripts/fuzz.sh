#!/usr/bin/env bash
# Runs the coverage-guided fuzzers of the channel decoder and the settings-file reader for the given
# minutes each (default 10), under AddressSanitizer and UndefinedBehaviorSanitizer, and prints for
# each: executions, the inputs kept in its corpus, and crashes. The corpora stay in build-fuzz/ and
# grow from one run to the next. CI runs the short mutation fuzz of the test command instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
minutes=${1:-10}

bash scripts/setup.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVELTO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target codec_fuzzer settings_fuzzer codec_seed_writer

out=build-fuzz/runs
mkdir -p "$out" build-fuzz/corpus/codec build-fuzz/corpus/settings
build-fuzz/tests/fuzz/codec_seed_writer build-fuzz/corpus/codec
printf '%s' '{"lang":"fr","accent":"teal","sidebar":false,"dark":true,"mode":"window","delay":5,"videoFull":true,"mic":true,"micDevice":"Micro « 2 »","sysAudio":false,"autoCopy":false,"autoSave":true}' \
  > build-fuzz/corpus/settings/full.json
printf '%s' '{"dark":false,"delay":3.0,"autoSave":false}' > build-fuzz/corpus/settings/real-delay.json
printf '%s' '[{"dark":false}]' > build-fuzz/corpus/settings/not-an-object.json

status=0
for name in codec settings; do
  log="$out/$name.log"
  rm -f "$out/$name"-crash-*
  set +e
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/tests/fuzz/${name}_fuzzer" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    -max_len=65536 -artifact_prefix="$out/$name-" "build-fuzz/corpus/$name" >"$log" 2>&1
  code=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  kept=$(find "build-fuzz/corpus/$name" -type f | wc -l)
  crashes=$(find "$out" -maxdepth 1 -name "$name-crash-*" -o -maxdepth 1 -name "$name-leak-*" \
    -o -maxdepth 1 -name "$name-timeout-*" -o -maxdepth 1 -name "$name-oom-*" | wc -l)
  reports=$(grep -c -E 'ERROR: (AddressSanitizer|libFuzzer)|runtime error:' "$log" || true)
  echo "$name fuzzer: ${runs:-0} executions in $minutes min, $kept inputs kept, $crashes crashes, $reports sanitizer reports (log: $log)"
  if [ "$code" -ne 0 ] || [ "$crashes" -ne 0 ] || [ "$reports" -ne 0 ]; then status=1; fi
done
exit $status
