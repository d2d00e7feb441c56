#!/usr/bin/env bash
# Fuzzes for a while: ./scripts/fuzz.sh [SECONDS] [NAME...]
# Builds the fuzz targets into build-asan-clang/ (clang, sanitizers) and runs
# each named target (all by default) for SECONDS (600 by default), a few at a
# time at the lowest priority. New inputs go to build-asan-clang/fuzz-corpus/
# NAME; a crash leaves its input as build-asan-clang/fuzz-out/NAME/crash-*
# and is reported at the end. FH_FUZZ_JOBS sets how many run at once (3).
# An input counts as hanging after 60 s: at the lowest priority on a busy
# machine a quick input can wait many seconds for the processor.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
dir=build-asan-clang
CC=clang CXX=clang++ FH_TARGETS=fuzz_targets ./scripts/build.sh "$dir" \
  -DCMAKE_BUILD_TYPE=Debug -DFH_SANITIZE=ON -DFH_FUZZ=ON
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do
    n=$(basename "$f" _fuzz.cpp)
    names+=("$n")
  done
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=${FH_FUZZ_JOBS:-3}
run_one() {
  local n=$1
  mkdir -p "$dir/fuzz-corpus/$n" "$dir/fuzz-out/$n"
  if nice -n 19 "$dir/bin/fuzz_$n" -max_total_time="$seconds" -timeout=60 -max_len=65536 \
      -artifact_prefix="$dir/fuzz-out/$n/" -print_final_stats=1 \
      "$dir/fuzz-corpus/$n" "tests/fuzz/corpus/$n" >"$dir/fuzz-out/$n/log.txt" 2>&1; then
    echo "$n: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-out/$n/log.txt" | grep -o '[0-9]*$') runs in ${seconds} s)"
  else
    echo "$n: FAILED, see $dir/fuzz-out/$n/log.txt"
  fi
}
running=0
for n in "${names[@]}"; do
  run_one "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
