#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: first the normal
# build, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests run under a virtual X display with Mesa's
# software OpenGL and OpenAL's null output.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)

run_ctest() {
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
}

./scripts/build.sh build
run_ctest build

if [ "${FH_SKIP_SANITIZERS:-0}" != "1" ]; then
  ./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DFH_SANITIZE=ON
  run_ctest build-asan -LE slow
fi
